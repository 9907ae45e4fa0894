#pragma once

#include <string>
#include <string_view>

namespace nconvert {

// Control characters (newline, ESC, ...) written as \n, \t, \r or \xHH, so a file name can
// neither break a line nor drive the terminal that shows it. Other bytes pass unchanged.
std::string printable(std::string_view text);

// "nconvert: FILE: class: reason\n" (": reason" only when there is one), every part printable:
// one line per failure, whatever the names hold.
std::string failure_line(std::string_view file, std::string_view what, std::string_view detail);

} // namespace nconvert
