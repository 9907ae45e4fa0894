#pragma once

#include <QString>
#include <QTemporaryDir>

// A private folder for one batch run inside the temporary folder, readable and writable
// by its owner only. The converter and the run's working files live in it, so nobody
// else can plant a program the run would start or a file the run would take for its
// output. Destroying it removes the folder with everything left in it.
class RunFolder {
public:
    RunFolder();

    bool isValid() const { return dir_.isValid(); }
    // The folder, or the empty text when it could not be made.
    QString path() const { return isValid() ? dir_.path() : QString(); }
    QString errorString() const { return dir_.errorString(); }

    // Removes the folder and everything in it now.
    void remove() { dir_.remove(); }

private:
    QTemporaryDir dir_;
};
