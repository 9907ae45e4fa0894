/*
 * Polls the work's future every 25 ms and pumps events between polls; get() then rethrows whatever
 * the work threw.
 */
#include "common/PumpedWait.h"

#include "common/Quit.h"

#include <chrono>
#include <future>

namespace tarnwick::common {

void RunWhilePumping(const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready)
        PumpEvents();
    done.get();
}

} // namespace tarnwick::common
