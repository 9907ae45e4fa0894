#include "batch/SharedRules.h"

#include "common/ApplicationError.h"
#include "common/Ui.h"
#include "filelist/FileAttributes.h"
#include "filelist/FolderFiles.h"
#include "filelist/FolderScan.h"
#include "filelist/FolderWalk.h"
#include "results/ReducedFileName.h"

#include <cstdio>

namespace {

// The walk reports unexpected failures through a message box; without a screen they
// become lines on stderr, and nothing is ever asked.
class ConsoleUi final : public Ui {
public:
    MessageAnswer message(const QString& text, const QString&, MessageButtons buttons,
                          MessageIcon) override {
        QString line = text;
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "tarnwick-batch: %s\n", line.toLocal8Bit().constData());
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void openFolder(const QString&) override {}
};

} // namespace

QStringList WalkedFolders(const QString& root) {
    ConsoleUi ui;
    QStringList folders{root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')};
    GetSubDirectories2016(ui, folders, true);
    return folders;
}

QStringList FolderInputNames(const QString& folder, const QString& extension) {
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList names;
    // ListFolderFiles yields existing files only. Only a name with a leading "." can carry
    // the hidden attribute, so only such names are examined again: one file-system query
    // fewer per file on trees of thousands.
    for (const QString& name : ListFolderFiles(base, ExtensionPattern(extension))) {
        if (name.startsWith(QLatin1Char('~')))
            continue;
        if (name.startsWith(QLatin1Char('.')) && IsSkippedFile(FileAttributes(base + name)))
            continue;
        names.append(name);
    }
    return names;
}

QString ReducedNameFor(const QString& inputPath) {
    try {
        return ReducedFileName(inputPath);
    } catch (const ApplicationError&) {
        return {};
    }
}
