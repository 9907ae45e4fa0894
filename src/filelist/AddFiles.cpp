/*
 * Runs the add-files command. The picked paths are measured as the dialog's result text would be,
 * and a selection too long for it is refused before anything is added.
 */
#include "filelist/AddFiles.h"

#include "common/ErrorTrap.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/StepNumbers.h"
#include "common/Ui.h"
#include "filelist/ListEditing.h"

#include <QFileInfo>

using namespace tarnwick::common;

namespace tarnwick::filelist {

namespace {
const QString kTitle = QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
const QString kFilter = QStringLiteral("All TGA Files (*.tga)");
const QString kTooMany = QStringLiteral("You've selected too many files to add.\r\r"
                                        "Please try adding via the \"Add All\" button.");
} // namespace

QString DialogResultText(const QStringList& paths) {
    if (paths.size() == 1)
        return paths.first();
    QString text;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (text.isEmpty())
            text = info.path();
        // With "/a/x.tga" and "/a/y.tga" this gives "/a", NUL, "x.tga", NUL, "y.tga"; an empty
        // list gives the empty text.
        text += QChar(0) + info.fileName();
    }
    return text;
}

void AddPickedFiles(Ui& ui, const QString& appTitle, FileList& list) {
    ErrorTrap trap(ui, location::kAddFiles);
    QStringList picked;
    bool tooMany = false;

    trap.step(step::addFiles::pickFiles, [&] {
        picked = ui.openFiles(kTitle, kFilter);
        // An empty pick measures 0, so it is never too many and simply adds nothing below.
        tooMany = DialogResultText(picked).size() > kDialogResultLimit;
    });
    if (tooMany) {
        ui.message(kTooMany, appTitle);
        return;
    }
    if (picked.isEmpty())
        return;

    trap.step(step::addFiles::addPicked, [&] {
        // One file keeps the dialog's own spelling. Several files are rebuilt from folder and name
        // and passed through CollapseBackslashes.
        if (picked.size() == 1) {
            list.add(picked.first());
            return;
        }
        for (const QString& path : std::as_const(picked)) {
            const QFileInfo info(path);
            list.add(CollapseBackslashes(JoinPath(info.path(), info.fileName())));
        }
    });
}

} // namespace tarnwick::filelist
