#pragma once

#include <cmath>

namespace tarnwick::common {

// Window layouts are given in twips, 15 to a pixel at 96 dots per inch; Qt scales the
// pixels for high-DPI screens itself.
constexpr int Twips(int twips) {
    return (twips + 7) / 15;
}

} // namespace tarnwick::common
