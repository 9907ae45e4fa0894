#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tarnwick::reduce {

// A private folder for one batch run inside the temporary folder, readable and writable
// by its owner only. The converter and the run's working files live in it, so nobody
// else can plant a program the run would start or a file the run would take for its
// output. Destroying it removes the folder with everything left in it, and so does the
// end of the program by exit() while it lives.
class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return dir_.isValid(); }
    // The folder, or the empty text when it could not be made.
    QString path() const { return isValid() ? dir_.path() : QString(); }
    // Why it could not be made, in the user's terms.
    QString errorString() const;

    // Removes the folder and everything in it now.
    void remove() { dir_.remove(); }

private:
    QTemporaryDir dir_;
};

} // namespace tarnwick::reduce
