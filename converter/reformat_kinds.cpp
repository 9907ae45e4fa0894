/*
 * Turns the text of a --reformat=KINDS option into the OR of tga reformat flags, splitting on
 * commas and matching each piece exactly against the four known names.
 */
#include "reformat_kinds.h"

#include "tga/format_choice.h"

#include <algorithm>
#include <utility>

namespace nconvert {

unsigned parse_reformat_kinds(std::string_view list) {
    static constexpr std::pair<std::string_view, unsigned> names[] = {
        {"alpha", tga::reformat_alpha},
        {"gray", tga::reformat_gray},
        {"palette", tga::reformat_palette},
        {"palette-alpha", tga::reformat_palette_alpha},
    };
    unsigned kinds = 0;
    // Runs while from <= size, so an empty list, a trailing comma or ",," yields an empty name and
    // the result 0; "gray,palette" gives gray at 0..4, then palette up to size 12, then from 13
    // ends the loop.
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string_view name = list.substr(from, comma - from);
        unsigned kind = 0;
        for (const auto& [known, flag] : names)
            if (name == known)
                kind = flag;
        if (kind == 0)
            return 0;
        kinds |= kind;
        from = comma + 1;
    }
    return kinds;
}

} // namespace nconvert
