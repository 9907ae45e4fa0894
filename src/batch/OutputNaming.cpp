#include "batch/OutputNaming.h"

#include "batch/FolderListing.h"

#include <QDir>

namespace tarnwick::batch {

namespace {

BatchRow failedRow(const FoundInput& input, const QByteArray& output, const QString& reason) {
    BatchRow row = RowFor(ReduceJob{input.path, output});
    row.status = BatchRow::Status::Failed;
    row.failedPath = input.path;
    row.failureClass = QStringLiteral("cannot write");
    row.reason = reason;
    return row;
}

// A key that names one file however it was written: "a/./x" and "a/x" are the same.
QByteArray sameFileKey(const QByteArray& path) {
    // Latin-1 carries every byte through the text clean-up unchanged.
    return QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromLatin1(path))).toLatin1();
}

// A listed path may climb with "..": below the output folder that would lead out of it.
bool climbs(const QByteArray& relativeFolder) {
    return relativeFolder.startsWith("../") || relativeFolder.contains("/../") ||
           relativeFolder == "..";
}

} // namespace

OutputNaming::OutputNaming(ReduceMode mode, QByteArray outputFolder, bool createFolders)
    : mode_(mode), outputFolder_(std::move(outputFolder)), createFolders_(createFolders) {
    while (outputFolder_.size() > 1 && outputFolder_.endsWith('/'))
        outputFolder_.chop(1);
}

QByteArray OutputNaming::outputFolderFor(const FoundInput& input) {
    if (outputFolder_.isEmpty()) {
        const qsizetype slash = input.path.lastIndexOf('/');
        return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : input.path.left(slash);
    }
    if (input.named || input.relativeFolder.isEmpty())
        return outputFolder_;
    QByteArray folder = outputFolder_ + '/' + input.relativeFolder;
    folder.chop(1);
    if (createFolders_ && folder != lastCreated_) {
        MakeFolders(folder.toStdString()); // a failure shows as the file's own "cannot write"
        lastCreated_ = folder;
    }
    return folder;
}

std::variant<ReduceJob, BatchRow> OutputNaming::jobFor(const FoundInput& input) {
    if (mode_ == ReduceMode::InPlace) {
        // Replacing in place goes through a link to what it points to, which may lie
        // anywhere: only for a link the user named, never one a folder walk came across.
        if (!input.named && IsLink(input.path.toStdString()))
            return failedRow(input, input.path,
                             QStringLiteral("a link found in a folder is not replaced in place "
                                            "(name it to reduce what it points to)"));
        if (input.named) {
            const std::string real = RealPath(input.path.toStdString());
            const QByteArray key =
                real.empty() ? sameFileKey(input.path) : QByteArray::fromStdString(real);
            if (namedOutputs_.contains(key))
                return failedRow(input, input.path, QStringLiteral("named twice"));
            namedOutputs_.insert(key);
        }
        return ReduceJob{input.path, input.path};
    }
    if (!outputFolder_.isEmpty() && !input.named && climbs(input.relativeFolder))
        return failedRow(input, QByteArray(),
                         QStringLiteral("a listed path with \"..\" has no place below the output "
                                        "folder"));
    const QByteArray name = ReducedNameFor(input.path);
    if (name.isEmpty())
        return failedRow(input, QByteArray(),
                         QStringLiteral("the name has no extension to keep after -reduced"));
    const QByteArray folder = outputFolderFor(input);
    const QByteArray output = folder == "/" ? folder + name : folder + '/' + name;
    if (input.named) {
        const QByteArray key = sameFileKey(output);
        if (namedOutputs_.contains(key))
            return failedRow(input, output, QStringLiteral("same output name as an earlier input"));
        namedOutputs_.insert(key);
    }
    return ReduceJob{input.path, output};
}

} // namespace tarnwick::batch
