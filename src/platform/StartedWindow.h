#pragma once

class QProcess;

namespace tarnwick::platform {

// How the first window of the program `process` is about to start shows: `windowStyle` is a
// Windows show command (SW_HIDE, SW_SHOWMINNOACTIVE...). Other systems have no such thing.
void ShowStartedWindowAs(QProcess& process, int windowStyle);

} // namespace tarnwick::platform
