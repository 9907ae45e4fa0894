#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace tarnwick::reduce {

class RunFolder;

// One listed file as a run left it.
struct RunRow {
    // The path as the list held it when the run took the file.
    QString input;
    // Where the converter was told to write; empty when the run had no private folder.
    QString workingFile;
    qint64 sizeBefore = 0;
    // The working file's size; unset when the converter left no file there.
    std::optional<qint64> sizeAfter;
    // Why the converter left no file, in its own one line; empty when it did or did not say.
    QString failure;

    bool reduced() const { return sizeAfter.has_value(); }
};

// What one batch run produced: a row per listed file, in list order, and the run's
// private folder that holds the working files. The value owns the folder: whoever holds
// it holds the working files, and they go (with anything else left in the folder) when
// it is destroyed or removeFolder() is called. Only this header of the run's code may be
// included by those who read results, so it names the folder type without needing it.
class RunResults {
public:
    RunResults();
    explicit RunResults(std::unique_ptr<RunFolder> folder);
    RunResults(RunResults&&) noexcept;
    RunResults& operator=(RunResults&&) noexcept;
    ~RunResults();

    QList<RunRow> rows;

    // The rows' inputs and working files, in row order.
    QStringList inputs() const;
    QStringList workingFiles() const;

    // The private folder, or the empty text when there is none.
    QString folderPath() const;
    void keepFolder(std::unique_ptr<RunFolder> folder);
    // Removes the private folder and everything still in it now.
    void removeFolder();

private:
    std::unique_ptr<RunFolder> folder_;
};

} // namespace tarnwick::reduce
