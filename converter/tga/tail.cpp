#include "tga/tail.h"

#include "tga/header.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tga {
namespace {

constexpr char footer_signature[] = "TRUEVISION-XFILE.";

struct TailBounds {
    std::uint64_t begin;
    std::uint64_t end; // where the footer starts, or the end of the file

    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset >= begin && offset <= end && length <= end - offset;
    }
};

Error plan_extension_area(ByteSource& source, const TailBounds& tail, std::uint64_t ext,
                          std::uint16_t height, TailPlan& plan) {
    std::array<std::uint8_t, extension_area_size> area{};
    if (!tail.holds(ext, 2))
        return malformed("extension area offset points outside the file's tail");
    if (auto e = source.read_at(ext, std::span(area).first(2)))
        return e;
    const std::uint16_t declared = load_u16(area.data());
    if (declared < extension_area_size || !tail.holds(ext, declared))
        return malformed("extension area size does not fit");
    if (auto e = source.read_at(ext, area))
        return e;

    const std::uint32_t colour_correction = load_u32(&area[470]);
    const std::uint32_t postage_stamp = load_u32(&area[474]);
    const std::uint32_t scan_lines = load_u32(&area[478]);
    if (colour_correction != 0) {
        if (!tail.holds(colour_correction, colour_correction_table_size))
            return malformed("colour-correction table offset points outside the file's tail");
        plan.patches.push_back({ext + 470, colour_correction, false});
    }
    if (postage_stamp != 0) {
        if (!tail.holds(postage_stamp, 2))
            return malformed("postage stamp offset points outside the file's tail");
        plan.patches.push_back({ext + 474, postage_stamp, false});
    }
    if (scan_lines != 0) {
        if (!tail.holds(scan_lines, std::uint64_t{height} * 4))
            return malformed("scan-line table offset points outside the file's tail");
        plan.patches.push_back({ext + 478, scan_lines, false});
        plan.patches.push_back({scan_lines, 0, true});
        plan.scan_lines = height;
    }
    return no_error();
}

Error plan_developer_area(ByteSource& source, const TailBounds& tail, std::uint64_t dir,
                          TailPlan& plan) {
    std::array<std::uint8_t, 2> count_bytes{};
    if (!tail.holds(dir, 2))
        return malformed("developer directory offset points outside the file's tail");
    if (auto e = source.read_at(dir, count_bytes))
        return e;
    const std::uint16_t count = load_u16(count_bytes.data());
    const std::uint64_t dir_size = 2 + std::uint64_t{count} * 10;
    if (!tail.holds(dir, dir_size))
        return malformed("developer directory does not fit");
    // Bounded by the check above: at most 64K entries of 10 bytes, all inside the file.
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(dir_size - 2));
    if (auto e = source.read_at(dir + 2, entries))
        return e;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* entry = &entries[std::size_t{k} * 10];
        const std::uint32_t offset = load_u32(entry + 2);
        const std::uint32_t size = load_u32(entry + 6);
        if (offset == 0 && size == 0)
            continue; // an unused slot points nowhere
        if (!tail.holds(offset, size))
            return malformed("developer field points outside the file's tail");
        plan.patches.push_back({dir + 2 + std::uint64_t{k} * 10 + 2, offset, false});
    }
    return no_error();
}

Error shift_offset(std::uint32_t old_value, std::int64_t delta, std::uint32_t& out) {
    const std::int64_t moved = static_cast<std::int64_t>(old_value) + delta;
    if (moved < 0 || moved > 0xffffffffLL)
        return unsupported("output offsets would exceed 4 GiB");
    out = static_cast<std::uint32_t>(moved);
    return no_error();
}

Error copy_range(ByteSource& source, std::uint64_t from, std::uint64_t to, BufferedWriter& out,
                 std::span<std::uint8_t> scratch) {
    while (from < to) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), to - from));
        if (auto e = source.read_at(from, scratch.first(n)))
            return e;
        if (auto e = out.write(scratch.data(), n))
            return e;
        from += n;
    }
    return no_error();
}

} // namespace

Error plan_tail(ByteSource& source, std::uint64_t pixel_data_end, std::uint16_t height,
                TailPlan& plan) {
    plan = TailPlan{};
    const std::uint64_t size = source.size();
    plan.begin = pixel_data_end;
    plan.end = size;
    if (pixel_data_end > size)
        return truncated("file ends inside the pixel data");
    if (size - pixel_data_end < footer_size)
        return no_error();

    std::array<std::uint8_t, footer_size> footer{};
    const std::uint64_t footer_at = size - footer_size;
    if (auto e = source.read_at(footer_at, footer))
        return e;
    if (std::memcmp(&footer[8], footer_signature, sizeof footer_signature) != 0)
        return no_error(); // a TGA 1.0 file: whatever follows the pixels is copied as it is

    plan.has_footer = true;
    plan.extension_offset = load_u32(&footer[0]);
    plan.developer_offset = load_u32(&footer[4]);
    const TailBounds tail{pixel_data_end, footer_at};
    if (plan.extension_offset != 0) {
        plan.patches.push_back(
            {footer_at, static_cast<std::uint32_t>(plan.extension_offset), false});
        if (auto e = plan_extension_area(source, tail, plan.extension_offset, height, plan))
            return e;
    }
    if (plan.developer_offset != 0) {
        plan.patches.push_back(
            {footer_at + 4, static_cast<std::uint32_t>(plan.developer_offset), false});
        if (auto e = plan_developer_area(source, tail, plan.developer_offset, plan))
            return e;
    }

    std::sort(plan.patches.begin(), plan.patches.end(),
              [](const TailPatch& a, const TailPatch& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < plan.patches.size(); ++i) {
        const TailPatch& prev = plan.patches[i - 1];
        if (prev.offset + plan.patch_length(prev) > plan.patches[i].offset)
            return malformed("areas after the pixel data overlap");
    }
    return no_error();
}

Error write_tail(ByteSource& source, const TailPlan& plan, std::int64_t delta,
                 std::span<const std::uint64_t> row_offsets, BufferedWriter& out,
                 std::span<std::uint8_t> scratch) {
    std::uint64_t pos = plan.begin;
    for (const TailPatch& patch : plan.patches) {
        if (auto e = copy_range(source, pos, patch.offset, out, scratch))
            return e;
        std::uint8_t bytes[4];
        if (patch.is_scan_line_table) {
            if (row_offsets.size() != plan.scan_lines)
                return {ErrorCode::write_failed, "internal: row count differs from table"};
            for (std::uint64_t row_offset : row_offsets) {
                if (row_offset > 0xffffffffu)
                    return unsupported("output offsets would exceed 4 GiB");
                store_u32(bytes, static_cast<std::uint32_t>(row_offset));
                if (auto e = out.write(bytes, 4))
                    return e;
            }
        } else {
            std::uint32_t moved = 0;
            if (auto e = shift_offset(patch.old_value, delta, moved))
                return e;
            store_u32(bytes, moved);
            if (auto e = out.write(bytes, 4))
                return e;
        }
        pos = patch.offset + plan.patch_length(patch);
    }
    return copy_range(source, pos, plan.end, out, scratch);
}

} // namespace tga
