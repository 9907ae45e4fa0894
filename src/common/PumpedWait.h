#pragma once

#include <functional>

namespace tarnwick::common {

// Runs `work` on a thread of its own and pumps window events until it has ended, so a
// wait for a slow disk keeps the windows responsive. A failure of the work is raised
// here, in the caller's thread. `work` must touch nothing the windows touch.
void RunWhilePumping(const std::function<void()>& work);

} // namespace tarnwick::common
