#pragma once

#include "tga/error.h"
#include "tga/io.h"
#include "tga/tail.h"

#include <cstddef>
#include <cstdint>

namespace tga {

// Byte positions inside the TGA 2.0 extension area.
namespace extension_field {
inline constexpr std::size_t size = 0;                       // 2 bytes, 495 in TGA 2.0
inline constexpr std::size_t key_colour = 470;               // 4 bytes
inline constexpr std::size_t pixel_aspect_ratio = 474;       // 2 + 2 bytes
inline constexpr std::size_t gamma = 478;                    // 2 + 2 bytes
inline constexpr std::size_t colour_correction_offset = 482; // 4 bytes
inline constexpr std::size_t postage_stamp_offset = 486;     // 4 bytes
inline constexpr std::size_t scan_line_offset = 490;         // 4 bytes
inline constexpr std::size_t attributes_type = 494;          // 1 byte
} // namespace extension_field

inline constexpr std::size_t extension_area_size = 495;

// Adds the extension area at `ext` to the plan: the area itself as kept bytes, its three
// offset fields as patches, and what they point to (the colour-correction table and the
// postage stamp kept, the scan-line table rewritten).
//
// An area that declares the standard size must hold it and every offset must be true. Some
// writers put 494 or 0 in the size field of an area otherwise laid out as standard; such an
// area is read by the standard layout as far as it lies inside the tail, offsets that point
// into the tail are moved, and offsets that point elsewhere are left as they are: readers
// ignore this metadata, so it never decides whether a file can be converted. Such an area
// whose offsets point to byte 494 of it ends there: that writer left out the attributes type.
Error plan_extension_area(ByteSource& source, const TailBounds& tail, std::uint64_t ext,
                          const ImageShape& image, TailPlan& plan);

} // namespace tga
