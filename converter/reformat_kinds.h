#pragma once

#include <string_view>

namespace nconvert {

// What "--reformat" alone allows on every command line: the kinds Pillow, ImageMagick and
// stb_image all read back.
inline constexpr std::string_view default_reformat_kinds = "alpha,gray,palette";

// The kinds "--reformat=KINDS" may name, for messages.
inline constexpr std::string_view reformat_kind_names = "alpha, gray, palette, palette-alpha";

// tga::ReformatKind flags of a comma list of kind names, as in "--reformat=gray,palette";
// 0 when a name is unknown or missing.
unsigned parse_reformat_kinds(std::string_view list);

} // namespace nconvert
