#pragma once

namespace tarnwick::common {

// Mouse pointer values a window keeps, as the handlers test and set them.
enum Pointer : int {
    kPointerDefault = 0,
    kPointerArrow = 1,
    kPointerBusy = 11,  // hourglass: a folder scan or a batch run is going on
    kPointerCustom = 99 // the hand cursor loaded from "HAND-M.CUR"
};

// The hover rule: moving the mouse asks for `wanted`, but the busy pointer is never
// replaced by it, so the hourglass stays until the work that set it ends.
constexpr int HoverPointer(int current, int wanted) {
    return current == kPointerBusy ? current : wanted;
}

} // namespace tarnwick::common
