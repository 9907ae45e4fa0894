#pragma once

#include <QByteArray>
#include <QList>

namespace tarnwick::batch {

// The command line as the file system's bytes, the program name first: on POSIX argv as it
// came; on Windows the UTF-16 command line in UTF-8, which is what every path of the batch
// is on Windows (the narrow argv there has lost what the ANSI code page cannot hold).
QList<QByteArray> ProgramArguments(int argc, char** argv);

// Whether the shell that started the program has expanded wildcards already; Windows
// shells never do, so there the program expands them itself.
bool ShellExpandsWildcards();

} // namespace tarnwick::batch
