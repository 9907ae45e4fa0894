#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick::common {

// True when the path names something whose modification time can be read: a file
// or a folder. Never fails.
bool FileExists(const QString& path);

// True when the path exists and is a folder; false for a missing path or the empty
// text. Never fails.
bool IsFolder(const QString& path);

// Pumps pending window events, then deletes the file, read-only or not. Every failure
// is ignored: a file that cannot go simply stays.
void RemoveFile(const QString& path);

// Writes the bytes to a file that must not exist yet; raises ApplicationError when the
// file exists already or cannot be written, so the caller's trap reports it.
void WriteBytesToFile(const QByteArray& bytes, const QString& path);

} // namespace tarnwick::common
