#include "tga/tail.h"

#include "tga/extension_area.h"
#include "tga/header.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tga {
namespace {

constexpr char footer_signature[] = "TRUEVISION-XFILE.";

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
    const auto owner = static_cast<std::uint32_t>(plan.kept.size());
    plan.kept.push_back({dir, dir_size, AreaKind::developer_directory});
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* entry = &entries[std::size_t{k} * 10];
        const std::uint32_t offset = load_u32(entry + 2);
        const std::uint32_t size = load_u32(entry + 6);
        if (offset == 0 && size == 0)
            continue; // an unused slot points nowhere
        if (!tail.holds(offset, size))
            return malformed("developer field points outside the file's tail");
        plan.patches.push_back({dir + 2 + std::uint64_t{k} * 10 + 2, offset, false, owner});
        plan.kept.push_back({offset, size, AreaKind::developer_field});
    }
    return no_error();
}

const char* overlap_reason(const TailPatch& written, AreaKind kept) {
    static constexpr const char* table_over[] = {
        "scan-line table overlaps the extension area",
        "scan-line table overlaps the postage stamp",
        "scan-line table overlaps the colour-correction table",
        "scan-line table overlaps the developer directory",
        "scan-line table overlaps a developer field",
    };
    static constexpr const char* offset_in[] = {
        "an offset field lies inside the extension area",
        "an offset field lies inside the postage stamp",
        "an offset field lies inside the colour-correction table",
        "an offset field lies inside the developer directory",
        "an offset field lies inside a developer field",
    };
    const auto k = static_cast<std::size_t>(kept);
    return written.is_scan_line_table ? table_over[k] : offset_in[k];
}

// Every byte the plan writes must be a byte no other area keeps: otherwise the written
// offsets or row offsets would change that area, and the moved offsets would no longer
// point at the bytes they pointed at.
Error check_overlaps(const TailPlan& plan) {
    const auto& patches = plan.patches;
    for (std::size_t i = 1; i < patches.size(); ++i) {
        const TailPatch& prev = patches[i - 1];
        if (prev.offset + plan.patch_length(prev) > patches[i].offset)
            return malformed(prev.is_scan_line_table || patches[i].is_scan_line_table
                                 ? "scan-line table overlaps an offset field"
                                 : "offset fields after the pixel data overlap");
    }
    // In file order, so the area named is the first one a lying offset runs into.
    std::vector<std::uint32_t> order(plan.kept.size());
    for (std::uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return plan.kept[a].begin < plan.kept[b].begin;
    });
    // Patches are sorted and disjoint, so their ends are sorted too: each kept area finds the
    // first patch that reaches into it by bisection and stops at the first foreign one.
    for (std::uint32_t k : order) {
        const KeptArea& area = plan.kept[k];
        auto it = std::partition_point(patches.begin(), patches.end(), [&](const TailPatch& p) {
            return p.offset + plan.patch_length(p) <= area.begin;
        });
        for (; it != patches.end() && it->offset < area.begin + area.length; ++it)
            if (it->owner != k)
                return malformed(overlap_reason(*it, area.kind));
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

// An offset left as it was must not come to point into the output's tail, where a reader
// would take it for one of our moved offsets and find unrelated bytes.
Error check_unmoved(const TailPlan& plan, std::int64_t delta) {
    const std::int64_t begin = static_cast<std::int64_t>(plan.begin) + delta;
    const std::int64_t end = static_cast<std::int64_t>(plan.areas_end) + delta;
    for (std::uint32_t value : plan.unmoved_offsets)
        if (value >= begin && value < end)
            return malformed("an extension offset outside the tail would point into the output's");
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

Error plan_tail(ByteSource& source, std::uint64_t pixel_data_end, const ImageShape& image,
                TailPlan& plan) {
    plan = TailPlan{};
    const std::uint64_t size = source.size();
    plan.begin = pixel_data_end;
    plan.areas_end = size;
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
    plan.areas_end = footer_at;
    plan.extension_offset = load_u32(&footer[0]);
    plan.developer_offset = load_u32(&footer[4]);
    const TailBounds tail{pixel_data_end, footer_at};
    if (plan.extension_offset != 0) {
        plan.patches.push_back(
            {footer_at, static_cast<std::uint32_t>(plan.extension_offset), false});
        if (auto e = plan_extension_area(source, tail, plan.extension_offset, image, plan))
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
    return check_overlaps(plan);
}

Error write_tail(ByteSource& source, const TailPlan& plan, std::int64_t delta,
                 std::span<const std::uint64_t> row_offsets, BufferedWriter& out,
                 std::span<std::uint8_t> scratch, int attributes_type) {
    if (auto e = check_unmoved(plan, delta))
        return e;
    if (attributes_type >= 0 && plan.attributes_type_at == 0)
        return {ErrorCode::write_failed, "internal: no attributes type to replace"};
    // The attributes type byte lies inside the extension area, between two patches or after
    // the last: copying around it keeps every other byte as it is.
    auto copy = [&](std::uint64_t from, std::uint64_t to) -> Error {
        const std::uint64_t at = plan.attributes_type_at;
        if (attributes_type < 0 || at < from || at >= to)
            return copy_range(source, from, to, out, scratch);
        if (auto e = copy_range(source, from, at, out, scratch))
            return e;
        const auto byte = static_cast<std::uint8_t>(attributes_type);
        if (auto e = out.write(&byte, 1))
            return e;
        return copy_range(source, at + 1, to, out, scratch);
    };
    std::uint64_t pos = plan.begin;
    for (const TailPatch& patch : plan.patches) {
        if (auto e = copy(pos, patch.offset))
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
    return copy(pos, plan.end);
}

} // namespace tga
