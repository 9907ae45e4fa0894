#include "batch/OutputNaming.h"

#include "batch/SharedRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

BatchRow failedRow(const FoundInput& input, const QString& output, const QString& reason) {
    BatchRow row;
    row.file.input = input.path;
    row.file.workingFile = output;
    row.status = BatchRow::Status::Failed;
    row.failedPath = input.path;
    row.failureClass = QStringLiteral("cannot write");
    row.reason = reason;
    return row;
}

} // namespace

OutputNaming::OutputNaming(ReduceMode mode, QString outputFolder, bool createFolders)
    : mode_(mode), outputFolder_(std::move(outputFolder)), createFolders_(createFolders) {
    while (outputFolder_.size() > 1 && outputFolder_.endsWith(QLatin1Char('/')))
        outputFolder_.chop(1);
}

QString OutputNaming::outputFolderFor(const FoundInput& input) {
    if (outputFolder_.isEmpty())
        return QFileInfo(input.path).path();
    if (input.named() || input.relativeFolder.isEmpty())
        return outputFolder_;
    QString folder = outputFolder_ + QLatin1Char('/') + input.relativeFolder;
    folder.chop(1);
    if (createFolders_ && folder != lastCreated_) {
        QDir().mkpath(folder); // a failure shows as the file's own "cannot write"
        lastCreated_ = folder;
    }
    return folder;
}

std::variant<ReduceJob, BatchRow> OutputNaming::jobFor(const FoundInput& input) {
    if (mode_ == ReduceMode::InPlace) {
        // Replacing in place goes through a link to what it points to, which may lie
        // anywhere: only for a link the user named, never one a folder walk came across.
        if (!input.named() && QFileInfo(input.path).isSymLink())
            return failedRow(input, input.path,
                             QStringLiteral("a link found in a folder is not replaced in place "
                                            "(name it to reduce what it points to)"));
        if (input.named()) {
            const QString real = QFileInfo(input.path).canonicalFilePath();
            if (namedOutputs_.contains(real))
                return failedRow(input, input.path, QStringLiteral("named twice"));
            namedOutputs_.insert(real);
        }
        return ReduceJob{input.path, input.path};
    }
    const QString name = ReducedNameFor(input.path);
    if (name.isEmpty())
        return failedRow(input, QString(),
                         QStringLiteral("the name has no extension to keep after -reduced"));
    const QString folder = outputFolderFor(input);
    const QString output =
        folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
    if (input.named()) {
        const QString key = QDir::cleanPath(QDir::current().absoluteFilePath(output));
        if (namedOutputs_.contains(key))
            return failedRow(input, output, QStringLiteral("same output name as an earlier input"));
        namedOutputs_.insert(key);
    }
    return ReduceJob{input.path, output};
}
