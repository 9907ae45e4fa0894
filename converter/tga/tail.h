#pragma once

#include "tga/error.h"
#include "tga/io.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tga {

inline constexpr std::size_t footer_size = 26;
inline constexpr std::size_t colour_correction_table_size = 256 * 4 * 2;

// Where the areas the footer leads to may lie: after the pixel data, before the footer.
struct TailBounds {
    std::uint64_t begin;
    std::uint64_t end; // where the footer starts, or the end of the file

    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset >= begin && offset <= end && length <= end - offset;
    }
    bool starts_in(std::uint64_t offset) const { return offset >= begin && offset < end; }
};

// What kind of bytes a kept area holds, for naming it when something is written over it.
enum class AreaKind : std::uint8_t {
    extension_area,
    postage_stamp,
    colour_correction_table,
    developer_directory,
    developer_field,
};

// Bytes after the pixel data that are copied as they are, apart from the offset fields they
// own themselves (the extension area's and the developer directory's).
struct KeptArea {
    std::uint64_t begin = 0;
    std::uint64_t length = 0;
    AreaKind kind = AreaKind::extension_area;
};

inline constexpr std::uint32_t no_owner = 0xffffffffu;

// A 4-byte file offset inside the tail that must follow the pixel data when it changes size,
// or the scan-line table, whose entries are replaced by the output's own row offsets.
struct TailPatch {
    std::uint64_t offset = 0; // in the input file
    std::uint32_t old_value = 0;
    bool is_scan_line_table = false;
    std::uint32_t owner = no_owner; // index of the kept area this field belongs to
};

// Everything after the pixel data (developer area, extension area, gaps, footer) is copied
// byte for byte; only the offsets listed here change.
struct TailPlan {
    std::uint64_t begin = 0;     // end of the input's pixel data
    std::uint64_t areas_end = 0; // where the footer starts, or the end of the input file
    std::uint64_t end = 0;       // end of the input file
    bool has_footer = false;
    std::uint64_t extension_offset = 0; // 0 when absent
    std::uint64_t developer_offset = 0; // 0 when absent
    std::uint32_t scan_lines = 0;       // rows in the scan-line table
    std::vector<TailPatch> patches;     // sorted by offset, never overlapping
    std::vector<KeptArea> kept;         // never overlapped by a patch they do not own
    // Offsets of an extension area with a non-standard size that point outside the tail:
    // metadata readers ignore, kept as it is.
    std::vector<std::uint32_t> unmoved_offsets;
    // Where the extension area's attributes type byte is, 0 when the area is too short to
    // hold it (or absent). A change of pixel format that drops alpha must say so there too.
    std::uint64_t attributes_type_at = 0;
    bool has_postage_stamp = false;

    std::uint64_t patch_length(const TailPatch& p) const {
        return p.is_scan_line_table ? std::uint64_t{scan_lines} * 4 : 4;
    }
};

// What the tail's areas are sized by: the scan-line table holds one entry per row, the
// postage stamp stores its pixels like the image, uncompressed.
struct ImageShape {
    std::uint16_t height = 0;
    unsigned pixel_bytes = 0;
};

// Reads the footer and the areas it points to. Every area must lie between the pixel data
// and the footer, and nothing the plan writes may land on bytes another area keeps; anything
// else is an offset that lies, and the file is malformed.
Error plan_tail(ByteSource& source, std::uint64_t pixel_data_end, const ImageShape& image,
                TailPlan& plan);

// Copies the tail with offsets moved by `delta` and the scan-line table rebuilt from
// `row_offsets` (output offsets of each row in stored order). `attributes_type`, when given,
// replaces the extension area's attributes type byte (the plan must have one).
Error write_tail(ByteSource& source, const TailPlan& plan, std::int64_t delta,
                 std::span<const std::uint64_t> row_offsets, BufferedWriter& out,
                 std::span<std::uint8_t> scratch, int attributes_type = -1);

} // namespace tga
