#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::common {
class FileList;
class Ui;
} // namespace tarnwick::common

namespace tarnwick::filelist {

// The most text the file dialog hands back for one selection, folder, names and
// separators together.
inline constexpr qsizetype kDialogResultLimit = 30000;

// The text a file dialog reports for `paths` picked in one folder: one path alone, or
// the folder followed by every name, each after a NUL character.
QString DialogResultText(const QStringList& paths);

// "Add TGA File(s)": shows the multi-select dialog and appends the picked files in the
// order picked. One file is added as the dialog gave it; several are joined to their
// folder and cleaned. A selection too long for the dialog adds nothing and says so.
void AddPickedFiles(common::Ui& ui, const QString& appTitle, common::FileList& list);

} // namespace tarnwick::filelist
