#pragma once

#include <QString>

// How a path text separates its parts. Windows paths take "\" and "/" alike and begin a
// network path with two separators; POSIX paths separate with "/" only, where "\" is an
// ordinary character of a name and a leading "//" means nothing more than "/".
enum class PathStyle { Windows, Posix };

constexpr PathStyle NativePathStyle() {
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

// The separator this program joins folders and names with: Qt's own, which every
// platform's file functions accept and which file dialogs and dropped URLs hand back.
inline constexpr QChar kSeparator = QLatin1Char('/');

// `folder`, one separator and `name`; a doubled separator after a root is left for
// CollapseBackslashes to clean.
QString JoinPath(const QString& folder, const QString& name);

// Cleans the doubled separator that joining after a root ("C:\", "/") leaves behind.
// Two separators in a row become one, scanning from the left without overlap. A path
// that begins with separators keeps exactly two of them in Windows style (a network
// path such as \\server\share) and exactly one in POSIX style (the root).
QString CollapseBackslashes(const QString& path, PathStyle style = NativePathStyle());
