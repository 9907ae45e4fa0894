/*
 * Holds a run's rows and owns its private folder through a unique_ptr. Moving the value moves the
 * folder, and destroying it, or calling removeFolder(), destroys the RunFolder.
 */
#include "reduce/RunResults.h"

#include "reduce/RunFolder.h"

namespace tarnwick::reduce {

// Defined here, where RunFolder is a complete type, since unique_ptr needs the full type to
// destroy it.
RunResults::RunResults() = default;
RunResults::RunResults(std::unique_ptr<RunFolder> folder) : folder_(std::move(folder)) {}
RunResults::RunResults(RunResults&&) noexcept = default;
RunResults& RunResults::operator=(RunResults&&) noexcept = default;
RunResults::~RunResults() = default;

QStringList RunResults::inputs() const {
    QStringList paths;
    for (const RunRow& row : rows)
        paths.append(row.input);
    return paths;
}

QStringList RunResults::workingFiles() const {
    QStringList paths;
    for (const RunRow& row : rows)
        paths.append(row.workingFile);
    return paths;
}

QString RunResults::folderPath() const {
    return folder_ ? folder_->path() : QString();
}

void RunResults::keepFolder(std::unique_ptr<RunFolder> folder) {
    folder_ = std::move(folder);
}

void RunResults::removeFolder() {
    folder_.reset();
}

} // namespace tarnwick::reduce
