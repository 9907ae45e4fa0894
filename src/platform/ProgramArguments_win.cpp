/*
 * Rebuilds the arguments as UTF-8 from the system's UTF-16 command line, and reports that
 * wildcards reach the program unexpanded.
 */
#include "batch/ProgramArguments.h"

#include <QString>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace tarnwick::batch {

QList<QByteArray> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If the system cannot parse its command line, argv's bytes are used as they come.
    if (wide == nullptr) {
        QList<QByteArray> arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QByteArray(argv[i]));
        return arguments;
    }
    QList<QByteArray> arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromWCharArray(wide[i]).toUtf8());
    // The array from CommandLineToArgvW must be freed with LocalFree.
    LocalFree(wide);
    return arguments;
}

bool ShellExpandsWildcards() {
    return false;
}

} // namespace tarnwick::batch
