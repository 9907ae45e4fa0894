#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace tarnwick::common {
class FileList;
class Ui;
} // namespace tarnwick::common

namespace tarnwick::filelist {

// Appends to `list` every file of the walked `folders` (each ending in a separator) whose
// name matches `pattern`, folder by folder in the order given, within a folder in name
// order. Names beginning with "~" (lock and backup files), files gone meanwhile and
// hidden plain files are left out. Window events are pumped between folders; the loop
// stops when the program quits.
void AddFolderFiles(const QStringList& folders, const QString& pattern, common::FileList& list);

// The pattern a typed extension stands for: "*." and the text exactly as typed.
QString ExtensionPattern(const QString& extension);

// "Add All TGA File(s) In Folder": asks for an extension and a folder, remembers both,
// and appends every matching file of the folder tree while the window shows the busy
// pointer. Steps run under the handler's error trap.
void AddAllFilesInFolder(common::Ui& ui, const QString& appTitle, QWidget* owner,
                         common::FileList& list,
                         const std::function<void(int pointer)>& setWindowPointer);

} // namespace tarnwick::filelist
