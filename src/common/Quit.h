#pragma once

namespace tarnwick::common {

// Closing a window ends the program at once, even while a handler is pumping events
// in the middle of its work. Asking to quit stops the event loop and raises a flag;
// trapped steps stop running and long loops that pump events check it and return.
void RequestQuit();
bool QuitRequested();

// Pumps pending window events once, the way long work keeps the windows responsive.
void PumpEvents();

// Forgets an earlier request; a program quits only once, so only tests need this.
void ClearQuitRequest();

} // namespace tarnwick::common
