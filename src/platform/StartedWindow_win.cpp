/*
 * Sets how a started program's first window shows by having Qt adjust the startup information
 * given to CreateProcess.
 */
#include "platform/StartedWindow.h"

#include <QProcess>
#include <windows.h>

namespace tarnwick::platform {

void ShowStartedWindowAs(QProcess& process, int windowStyle) {
    process.setCreateProcessArgumentsModifier(
        [windowStyle](QProcess::CreateProcessArguments* args) {
            // Without this flag Windows ignores wShowWindow.
            args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            args->startupInfo->wShowWindow = static_cast<WORD>(windowStyle);
        });
}

} // namespace tarnwick::platform
