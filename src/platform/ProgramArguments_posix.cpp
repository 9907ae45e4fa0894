/*
 * Passes the arguments on unchanged as bytes, and reports that the shell has already expanded
 * wildcards.
 */
#include "batch/ProgramArguments.h"

namespace tarnwick::batch {

QList<QByteArray> ProgramArguments(int argc, char** argv) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

bool ShellExpandsWildcards() {
    return true;
}

} // namespace tarnwick::batch
