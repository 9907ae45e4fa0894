/*
 * Turns arbitrary bytes into terminal-safe text and assembles nconvert's one-line failure message;
 * failure_line() passes every part through printable().
 */
#include "failure_line.h"

namespace nconvert {

std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass untouched, so UTF-8 names stay readable; only C0 controls and
        // DEL are escaped.
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
            continue;
        }
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Two lowercase hex digits, high nibble first: ESC (0x1b) becomes \x1b.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string failure_line(std::string_view file, std::string_view what, std::string_view detail) {
    std::string line = "nconvert: " + printable(file) + ": " + printable(what);
    if (!detail.empty())
        line += ": " + printable(detail);
    line += '\n';
    return line;
}

} // namespace nconvert
