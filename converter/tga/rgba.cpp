/*
 * Sets up RGBA conversion for one image: open takes the pixel depth from the header and, for
 * colour-mapped images, the map from the file, and picks a Kind; convert then turns each stored
 * row into Rgba values by that Kind. Map entries are unpacked to Rgba once at open, so convert
 * only indexes them.
 */
#include "tga/rgba.h"

namespace tga {

Error RgbaReader::open(ByteSource& source, const Layout& layout) {
    const std::uint8_t* h = layout.header.data();
    // The low three bits give the image class without the RLE flag; only class 1 has a map to
    // read.
    if ((layout.image_type & 7u) != 1)
        return open(layout, {});
    // At most 64K entries of 4 bytes, all inside the file (read_layout checked).
    std::vector<std::uint8_t> bytes(std::size_t{load_u16(&h[5])} * ((h[7] + 7u) / 8u));
    // The map lies h[0] bytes (the image ID) past the header; 256 entries of 24 bits take 768
    // bytes.
    if (auto e = source.read_at(header_size + h[0], bytes))
        return e;
    return open(layout, bytes);
}

Error RgbaReader::open(const Layout& layout, std::span<const std::uint8_t> map_bytes) {
    const std::uint8_t* h = layout.header.data();
    const unsigned image_class = layout.image_type & 7u;
    const unsigned bits = h[16];
    // Cleared first, so a reopen for an image without a map, or one that fails, holds no entries
    // from an earlier map.
    map_.clear();
    if (image_class == 3) {
        if (bits != 8)
            return unsupported("16-bit gray is read differently by readers");
        kind_ = Kind::gray8;
        has_alpha_ = false;
        return no_error();
    }
    if (image_class == 2) {
        if (bits != 24 && bits != 32)
            return unsupported("15- and 16-bit colours are read differently by readers");
        kind_ = bits == 24 ? Kind::bgr24 : Kind::bgra32;
        has_alpha_ = bits == 32;
        return no_error();
    }
    const unsigned entry_bits = h[7];
    if (entry_bits != 24 && entry_bits != 32)
        return unsupported("15- and 16-bit colours are read differently by readers");
    kind_ = bits == 8 ? Kind::mapped8 : Kind::mapped16;
    has_alpha_ = entry_bits == 32;
    if (load_u16(&h[3]) != 0)
        return unsupported("a map starting after entry 0 is read differently by readers");
    const unsigned entry_bytes = entry_bits / 8;
    const std::size_t length = load_u16(&h[5]);
    // The size must match the header exactly: 2 entries of 3 bytes need 6.
    if (map_bytes.size() != length * entry_bytes)
        return malformed("colour map has the wrong size");
    map_.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t* p = &map_bytes[i * entry_bytes];
        // Entries are stored blue, green, red, then alpha; 24-bit entries get full alpha.
        map_[i] = rgba(p[2], p[1], p[0], entry_bytes == 4 ? p[3] : 0xff);
    }
    return no_error();
}

bool RgbaReader::convert(const std::uint8_t* row, std::uint32_t width, Rgba* out) const {
    switch (kind_) {
    case Kind::gray8:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = rgba(row[x], row[x], row[x], 0xff);
        return true;
    case Kind::bgr24:
        for (std::uint32_t x = 0; x < width; ++x, row += 3)
            out[x] = rgba(row[2], row[1], row[0], 0xff);
        return true;
    case Kind::bgra32:
        for (std::uint32_t x = 0; x < width; ++x, row += 4)
            out[x] = rgba(row[2], row[1], row[0], row[3]);
        return true;
    case Kind::mapped8:
    case Kind::mapped16:
        break;
    }
    const unsigned step = kind_ == Kind::mapped8 ? 1 : 2;
    for (std::uint32_t x = 0; x < width; ++x, row += step) {
        const std::uint32_t index = step == 1 ? row[0] : load_u16(row);
        // An index past the map leaves out[] filled only up to x.
        if (index >= map_.size())
            return false;
        out[x] = map_[index];
    }
    return true;
}

} // namespace tga
