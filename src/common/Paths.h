#pragma once

#include <QString>

namespace tarnwick::common {

// Every path text this program takes apart or puts together follows one rule: on
// Windows "\" and "/" both separate, and a network path begins with two of them; on
// every other platform only "/" separates, "\" is an ordinary character of a name, and
// a leading "//" means nothing more than "/". The functions take the style so tests can
// check both rules on any platform; callers leave it at the platform's own.
enum class PathStyle { Windows, Posix };

constexpr PathStyle NativePathStyle() {
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

bool IsPathSeparator(QChar c, PathStyle style = NativePathStyle());

bool EndsWithSeparator(const QString& path, PathStyle style = NativePathStyle());

// The text after the last separator, or the whole path when it holds none; empty for an
// empty path or one that ends in a separator.
QString FileNamePart(const QString& path, PathStyle style = NativePathStyle());

// `folder`, "/" and `name`. "/" is the separator Qt's file functions accept everywhere
// and the one file dialogs and dropped URLs hand back, so lists built from them read
// alike. A doubled separator after a root is left for CollapseBackslashes to clean.
QString JoinPath(const QString& folder, const QString& name);

// `folder` and "/": the form a folder takes where a name is appended to it later.
QString AppendSeparator(const QString& folder);

// The separator users see on this platform ("\" on Windows, "/" elsewhere): what is
// put after a folder shown in a field. Paths the program keeps use "/" everywhere, so
// that two texts of one file compare equal; only what is shown turns them native.
QString NativeSeparator();

// Cleans the doubled separator that joining after a root ("C:\", "/") leaves behind.
// Two separators in a row become one, scanning from the left without overlap. A path
// that begins with separators keeps exactly two of them in Windows style (a network
// path such as \\server\share) and exactly one in POSIX style (the root).
QString CollapseBackslashes(const QString& path, PathStyle style = NativePathStyle());

} // namespace tarnwick::common
