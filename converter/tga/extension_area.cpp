#include "tga/extension_area.h"

#include "tga/header.h"

#include <algorithm>
#include <array>

namespace tga {
namespace {

enum class Target { colour_correction, postage_stamp, scan_lines };

struct OffsetField {
    std::size_t position;
    Target target;
    const char* outside; // the reason when a standard area's offset lies
};

constexpr OffsetField offset_fields[] = {
    {extension_field::colour_correction_offset, Target::colour_correction,
     "colour-correction table offset points outside the file's tail"},
    {extension_field::postage_stamp_offset, Target::postage_stamp,
     "postage stamp offset points outside the file's tail"},
    {extension_field::scan_line_offset, Target::scan_lines,
     "scan-line table offset points outside the file's tail"},
};

// How many bytes the area at `at` spans. A stamp says so in its first two bytes; one whose
// pixels would run past the tail (a writer that stored it otherwise) is still a stamp, kept
// by its size bytes: metadata no reader needs never decides whether a file converts.
Error target_length(ByteSource& source, const TailBounds& tail, const OffsetField& field,
                    std::uint64_t at, const ImageShape& image, std::uint64_t& length) {
    switch (field.target) {
    case Target::colour_correction:
        length = colour_correction_table_size;
        return no_error();
    case Target::scan_lines:
        length = std::uint64_t{image.height} * 4;
        return no_error();
    case Target::postage_stamp:
        break;
    }
    std::array<std::uint8_t, 2> size{};
    if (!tail.holds(at, size.size()))
        return malformed(field.outside);
    if (auto e = source.read_at(at, size))
        return e;
    length = 2 + std::uint64_t{size[0]} * size[1] * image.pixel_bytes;
    if (!tail.holds(at, length))
        length = size.size();
    return no_error();
}

// Writers that leave out the last byte (the attributes type) put 494 or 0 in the size field
// and start the next area at byte 494; the area's own offsets say where that is.
bool points_right_after_offsets(std::span<const std::uint8_t> area, std::uint64_t ext) {
    const std::uint64_t next = ext + extension_field::attributes_type;
    return std::any_of(
        std::begin(offset_fields), std::end(offset_fields),
        [&](const OffsetField& field) { return load_u32(&area[field.position]) == next; });
}

AreaKind kind_of(Target t) {
    return t == Target::colour_correction ? AreaKind::colour_correction_table
                                          : AreaKind::postage_stamp;
}

} // namespace

Error plan_extension_area(ByteSource& source, const TailBounds& tail, std::uint64_t ext,
                          const ImageShape& image, TailPlan& plan) {
    if (!tail.holds(ext, 2))
        return malformed("extension area offset points outside the file's tail");
    std::array<std::uint8_t, extension_area_size> area{};
    std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(area.size(), tail.end - ext));
    if (auto e = source.read_at(ext, std::span(area).first(room)))
        return e;
    const bool standard = load_u16(&area[extension_field::size]) == extension_area_size;
    if (standard && room < extension_area_size)
        return malformed("extension area does not fit before the footer");
    if (!standard && room == extension_area_size &&
        points_right_after_offsets(std::span(area), ext))
        room = extension_field::attributes_type; // written without the attributes-type byte

    const auto owner = static_cast<std::uint32_t>(plan.kept.size());
    plan.kept.push_back({ext, room, AreaKind::extension_area});
    if (room > extension_field::attributes_type)
        plan.attributes_type_at = ext + extension_field::attributes_type;
    for (const OffsetField& field : offset_fields) {
        if (field.position + 4 > room)
            continue; // a short non-standard area ends before this field
        const std::uint32_t value = load_u32(&area[field.position]);
        if (value == 0)
            continue;
        // Any stamp counts, even one whose offset is kept as it is: it is stored in the
        // image's pixel format, which a change of format would leave it contradicting.
        plan.has_postage_stamp |= field.target == Target::postage_stamp;
        if (!standard && !tail.starts_in(value)) {
            plan.unmoved_offsets.push_back(value);
            continue;
        }
        std::uint64_t length = 0;
        if (auto e = target_length(source, tail, field, value, image, length))
            return e;
        if (!tail.holds(value, length))
            return malformed(field.outside);
        plan.patches.push_back({ext + field.position, value, false, owner});
        if (field.target == Target::scan_lines) {
            plan.patches.push_back({value, 0, true, no_owner});
            plan.scan_lines = image.height;
        } else {
            plan.kept.push_back({value, length, kind_of(field.target)});
        }
    }
    return no_error();
}

} // namespace tga
