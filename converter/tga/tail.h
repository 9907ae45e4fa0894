#pragma once

#include "tga/error.h"
#include "tga/io.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tga {

inline constexpr std::size_t footer_size = 26;
inline constexpr std::size_t extension_area_size = 495;
inline constexpr std::size_t colour_correction_table_size = 256 * 4 * 2;

// A 4-byte file offset inside the tail that must follow the pixel data when it changes size,
// or the scan-line table, whose entries are replaced by the output's own row offsets.
struct TailPatch {
    std::uint64_t offset = 0; // in the input file
    std::uint32_t old_value = 0;
    bool is_scan_line_table = false;
};

// Everything after the pixel data (developer area, extension area, gaps, footer) is copied
// byte for byte; only the offsets listed here change.
struct TailPlan {
    std::uint64_t begin = 0; // end of the input's pixel data
    std::uint64_t end = 0;   // end of the input file
    bool has_footer = false;
    std::uint64_t extension_offset = 0; // 0 when absent
    std::uint64_t developer_offset = 0; // 0 when absent
    std::uint32_t scan_lines = 0;       // rows in the scan-line table
    std::vector<TailPatch> patches;     // sorted by offset, never overlapping

    std::uint64_t patch_length(const TailPatch& p) const {
        return p.is_scan_line_table ? std::uint64_t{scan_lines} * 4 : 4;
    }
};

// Reads the footer and the areas it points to. Every area must lie between the pixel data
// and the footer; anything else is an offset that lies, and the file is malformed.
Error plan_tail(ByteSource& source, std::uint64_t pixel_data_end, std::uint16_t height,
                TailPlan& plan);

// Copies the tail with offsets moved by `delta` and the scan-line table rebuilt from
// `row_offsets` (output offsets of each row in stored order).
Error write_tail(ByteSource& source, const TailPlan& plan, std::int64_t delta,
                 std::span<const std::uint64_t> row_offsets, BufferedWriter& out,
                 std::span<std::uint8_t> scratch);

} // namespace tga
