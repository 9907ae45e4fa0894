#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tarnwick::common {

// The file-name rules that the windows and tarnwick-batch both follow, whatever their
// walks and paths otherwise do differently: one copy, so the two cannot drift apart.

// What goes between a result's name and its extension: NAME.EXT is saved as
// NAME-reduced.EXT.
inline constexpr char kReducedMark[] = "-reduced";

// The name a result of the file called `fileName` (no folder) gets: "-reduced" put before
// its last "." ("scan.2021.TGA" gives "scan.2021-reduced.TGA", ".tga" gives
// "-reduced.tga", "frame." gives "frame-reduced."). Empty when the name has no "." and so
// no extension to keep. Names are taken as text in the windows and as the file system's
// bytes on the command line; both give the same name.
QString ReducedName(const QString& fileName);
QByteArray ReducedName(const QByteArray& fileName);

// Lock and backup files ("~$report.tga", "~scan.tga") are left out of every folder walk.
bool IsLockOrBackupName(QStringView fileName);
bool IsLockOrBackupName(const char* fileName);

} // namespace tarnwick::common
