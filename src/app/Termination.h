#pragma once

namespace tarnwick::app {

// What a termination signal does: the close the user would give to every open window
// (the results window deletes its working files, a run stops its converter), then the
// end of the program even where a close is held off.
void CloseForTermination();

} // namespace tarnwick::app
