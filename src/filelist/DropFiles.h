#pragma once

#include <QStringList>

class QMimeData;
namespace tarnwick::common {
class FileList;
class Ui;
} // namespace tarnwick::common

namespace tarnwick::filelist {

// The local files and folders that drop data carries, in the order the drag source put
// them; empty when it carries none (text, web links), which refuses the drop.
QStringList DroppedPaths(const QMimeData& data);

// True when a dropped path is a folder to walk rather than a file to list.
bool IsDroppedFolder(const QString& path);

// Appends what the dropped paths yield, strictly in their order: a file as it is, a
// folder as every file of its tree that passes the scan's filters, whatever its
// extension.
void AddDroppedPaths(common::Ui& ui, const QStringList& paths, common::FileList& list);

} // namespace tarnwick::filelist
