#pragma once

#include <QString>

// Makes `link` a symbolic link to `target` (which need not exist); false where the system
// refuses. QFile::link cannot stand in for it: on Windows it writes a shortcut, which is
// an ordinary file holding the target's name.
bool MakeSymbolicLink(const QString& target, const QString& link);
