#pragma once

#include <QString>

class QWidget;
namespace tarnwick::common {
class Ui;
} // namespace tarnwick::common

namespace tarnwick::filelist {

// Shows the folder browser owned by `owner` with `title`, opened on `start` (nothing in
// particular when it is empty or gone). Returns the chosen folder, a root with its
// separator ("C:\", "/") and any other folder without one, or the empty text when the
// user cancels.
QString BrowseForFolder(common::Ui& ui, QWidget* owner, const QString& title, const QString& start);

} // namespace tarnwick::filelist
