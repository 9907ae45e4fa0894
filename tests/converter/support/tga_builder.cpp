/*
 * Assembles TGA files byte by byte from a TgaFile description, and reads them back with a separate
 * plain decoder that tests compare against. build writes the 18-byte header, the image ID and a
 * patterned colour map. It then writes the pixel data raw or through greedy_rle, per row or across
 * rows. After that come the gap bytes, developer fields and their directory, postage stamp,
 * colour-correction table, extension area, scan-line table and footer, each offset filled in once
 * its target is placed. reference_decode records the pixels, each row's starting offset and
 * whether a packet crosses a row, and read_tail reads the offsets back. Every multi-byte value is
 * little-endian, written and read by the same small helpers.
 */
#include "tga_builder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tga_test {
namespace {

// Offset fields of the TGA 2.0 extension area, from the format's published table
// (470 key colour, 474 aspect ratio and 478 gamma come before them).
constexpr std::size_t colour_correction_field = 482;
constexpr std::size_t postage_stamp_field = 486;
constexpr std::size_t scan_line_field = 490;

// Little-endian: put16 and put32 append, while set32 overwrites four bytes reserved earlier.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Greedy packets: a run for two or more equal pixels, raw otherwise. Good enough as input.
void greedy_rle(Bytes& out, const std::uint8_t* px, std::size_t count, unsigned pb) {
    std::size_t i = 0;
    auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(px + a * pb, px + b * pb, pb) == 0;
    };
    while (i < count) {
        std::size_t run = 1;
        // A run grows while the next pixel equals the first, capped at 128 because the header
        // keeps count minus one in seven bits.
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        // A run packet is a header with bit 7 set plus a single pixel; for example, five equal
        // pixels give 0x84 then one pixel.
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), px + i * pb, px + (i + 1) * pb);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet stops before a pixel that begins an equal pair, so that pair can open a
        // run; for example, A B C C gives raw A B, then a run of C.
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
            ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        out.insert(out.end(), px + i * pb, px + (i + raw) * pb);
        i += raw;
    }
}

} // namespace

unsigned bytes_per_pixel(unsigned bits) {
    // Partial bytes round up, so 15- and 16-bit pixels take 2 bytes and 24-bit pixels take 3.
    return (bits + 7) / 8;
}

Bytes textured_pixels(std::uint16_t width, std::uint16_t height, unsigned pb, std::uint32_t seed) {
    Bytes px(std::size_t{width} * height * pb);
    // The +1 keeps seed 0 from starting xorshift at zero, where it would stay; the same seed
    // always gives the same pixels.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Lengths of 127, 128, 129 and 300 put runs just under, on and over the packet limit; a run is
    // cut short at the last pixel and may span rows.
    static const unsigned lengths[] = {1, 1, 2, 3, 1, 5, 127, 128, 129, 1, 2, 300, 4, 1, 1, 7};
    std::size_t i = 0;
    const std::size_t total = std::size_t{width} * height;
    while (i < total) {
        const unsigned len = lengths[next() % 16];
        const std::uint32_t value = next();
        // Each pixel takes the low pb bytes of value, lowest byte first.
        for (unsigned k = 0; k < len && i < total; ++k, ++i)
            for (unsigned b = 0; b < pb; ++b)
                px[i * pb + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return px;
}

Bytes build(const TgaFile& f) {
    const unsigned pb = bytes_per_pixel(f.pixel_bits);
    // For example, a 4 by 3 image at 24 bits needs exactly 36 bytes.
    if (f.pixels.size() != std::size_t{f.width} * f.height * pb)
        throw std::invalid_argument("pixel count does not match the dimensions");
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(f.image_id.size()));
    out.push_back(f.colour_map ? 1 : 0);
    // Adding 8 gives the RLE type of the same class; for example, 2 becomes 10.
    out.push_back(static_cast<std::uint8_t>(f.image_class + (f.packing == Packing::raw ? 0 : 8)));
    put16(out, f.cmap_first);
    put16(out, f.cmap_length);
    out.push_back(f.cmap_bits);
    put16(out, 0); // x origin
    put16(out, 0); // y origin
    put16(out, f.width);
    put16(out, f.height);
    out.push_back(static_cast<std::uint8_t>(f.pixel_bits));
    out.push_back(f.descriptor);
    out.insert(out.end(), f.image_id.begin(), f.image_id.end());
    if (f.colour_map) {
        // The colour map holds a made-up pattern: only its length and its survival matter.
        const std::size_t n = std::size_t{f.cmap_length} * bytes_per_pixel(f.cmap_bits);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    }

    const std::size_t row = std::size_t{f.width} * pb;
    std::vector<std::uint64_t> row_starts;
    switch (f.packing) {
    case Packing::raw:
        for (std::size_t y = 0; y < f.height; ++y) {
            row_starts.push_back(out.size());
            out.insert(out.end(), f.pixels.begin() + y * row, f.pixels.begin() + (y + 1) * row);
        }
        break;
    case Packing::rle_per_row:
        for (std::size_t y = 0; y < f.height; ++y) {
            row_starts.push_back(out.size());
            greedy_rle(out, f.pixels.data() + y * row, f.width, pb);
        }
        break;
    case Packing::rle_across_rows:
        row_starts.assign(f.height, 0); // not meaningful when packets span rows
        greedy_rle(out, f.pixels.data(), std::size_t{f.width} * f.height, pb);
        break;
    }
    // The gap lies directly after the pixels, before any area that an offset names.
    out.insert(out.end(), f.gap_after_pixels.begin(), f.gap_after_pixels.end());

    std::uint32_t developer = 0;
    if (!f.developer_fields.empty()) {
        std::vector<std::uint32_t> at;
        // Field data goes first, each field followed by one byte, so the directory written next
        // can hold offsets already known.
        for (const auto& field : f.developer_fields) {
            at.push_back(static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), field.data.begin(), field.data.end());
            out.push_back(0xdd); // a gap between fields
        }
        developer = static_cast<std::uint32_t>(out.size());
        // The directory is a 16-bit count, then 10 bytes per entry: tag, 32-bit offset and 32-bit
        // size. Entry 0's offset is therefore at directory + 4.
        put16(out, static_cast<std::uint16_t>(f.developer_fields.size()));
        for (std::size_t k = 0; k < f.developer_fields.size(); ++k) {
            put16(out, f.developer_fields[k].tag);
            put32(out, at[k]);
            put32(out, static_cast<std::uint32_t>(f.developer_fields[k].data.size()));
        }
    }

    std::uint32_t extension = 0;
    if (f.extension_area) {
        std::uint32_t stamp = 0, table = 0, correction = 0;
        // The stamp header says 2 by 1, so two pixels of pb bytes follow.
        if (f.postage_stamp) {
            stamp = static_cast<std::uint32_t>(out.size());
            out.push_back(2);
            out.push_back(1);
            for (unsigned i = 0; i < 2 * pb; ++i)
                out.push_back(static_cast<std::uint8_t>(0x50 + i));
        }
        if (f.colour_correction) {
            correction = static_cast<std::uint32_t>(out.size());
            for (int i = 0; i < 2048; ++i)
                out.push_back(static_cast<std::uint8_t>(i * 13));
        }
        extension = static_cast<std::uint32_t>(out.size());
        const std::size_t ext = out.size();
        // The extension area is 495 bytes, zero-filled, and begins with its own size. Its offset
        // fields are set with set32 because the table they name is written after the area.
        out.resize(ext + 495, 0);
        out[ext] = 495 & 0xff;
        out[ext + 1] = 495 >> 8;
        std::memcpy(&out[ext + 2], "tarnwick test", 13); // author name
        out[ext + 494] = 3;                              // attributes type
        set32(out, ext + colour_correction_field, correction);
        set32(out, ext + postage_stamp_field, stamp);
        // One 32-bit entry per row start; in rle_across_rows files these are all zero.
        if (f.scan_line_table) {
            table = static_cast<std::uint32_t>(out.size());
            for (std::uint64_t start : row_starts)
                put32(out, static_cast<std::uint32_t>(start));
        }
        set32(out, ext + scan_line_field, table);
    }
    if (f.footer) {
        // The 26-byte footer holds the extension and developer offsets (0 when absent), then the
        // signature; sizeof includes its NUL, giving 18 bytes.
        put32(out, extension);
        put32(out, developer);
        const char sig[] = "TRUEVISION-XFILE.";
        out.insert(out.end(), sig, sig + sizeof sig);
    }
    return out;
}

std::uint32_t u32_at(const Bytes& b, std::uint64_t at) {
    if (at + 4 > b.size())
        throw std::out_of_range("u32 past the end");
    // Assembled from the bytes, lowest first.
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const Bytes& b, std::uint64_t at) {
    if (at + 2 > b.size())
        throw std::out_of_range("u16 past the end");
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

Decoded reference_decode(const Bytes& file) {
    Decoded d;
    if (file.size() < 18) {
        d.error = "short header";
        return d;
    }
    // Header bytes 12 to 15 hold width and height, byte 16 the bits per pixel, and bit 3 of byte 2
    // marks RLE.
    const unsigned width = u16_at(file, 12), height = u16_at(file, 14);
    const unsigned pb = bytes_per_pixel(file[16]);
    const bool rle = file[2] & 8;
    // Pixel data follows the header, the image ID of byte 0's length and, when byte 1 is 1, a
    // colour map of (bytes 5-6) entries of byte 7's bit size.
    std::uint64_t pos = 18 + file[0];
    if (file[1] == 1)
        pos += std::uint64_t{u16_at(file, 5)} * bytes_per_pixel(file[7]);
    const std::uint64_t total = std::uint64_t{width} * height;
    std::uint64_t done = 0;
    auto need = [&](std::uint64_t n) { return pos + n <= file.size(); };
    while (done < total) {
        // A row start is recorded only when a packet or raw pixel begins on a row's first pixel.
        if (done % width == 0)
            d.row_starts.push_back(pos);
        if (!rle) {
            if (!need(pb)) {
                d.error = "truncated";
                return d;
            }
            d.pixels.insert(d.pixels.end(), file.begin() + pos, file.begin() + pos + pb);
            pos += pb;
            ++done;
            continue;
        }
        if (!need(1)) {
            d.error = "truncated";
            return d;
        }
        const std::uint8_t h = file[pos++];
        const std::uint64_t n = (h & 0x7f) + 1;
        // A packet running past the last pixel is an error, not clipped.
        if (done + n > total) {
            d.error = "packet past the image";
            return d;
        }
        // For example, at width 4 a packet of 3 starting at column 2 reaches column 5, so it spans
        // two rows.
        if ((done % width) + n > width)
            d.packets_cross_rows = true;
        if (h & 0x80) {
            if (!need(pb)) {
                d.error = "truncated";
                return d;
            }
            for (std::uint64_t k = 0; k < n; ++k)
                d.pixels.insert(d.pixels.end(), file.begin() + pos, file.begin() + pos + pb);
            pos += pb;
        } else {
            if (!need(n * pb)) {
                d.error = "truncated";
                return d;
            }
            d.pixels.insert(d.pixels.end(), file.begin() + pos, file.begin() + pos + n * pb);
            pos += n * pb;
        }
        // Rows that began inside this packet have no packet boundary of their own.
        for (std::uint64_t r = done / width + 1; r * width < done + n && r < height; ++r)
            d.row_starts.push_back(0);
        done += n;
    }
    // pixel_end is where the tail begins, the base from which expect_tail_moved measures the
    // shift.
    d.pixel_end = pos;
    return d;
}

Tail read_tail(const Bytes& file) {
    Tail t;
    // Without room for a footer ending in the signature, every field stays false or 0.
    if (file.size() < 18 + 26 || std::memcmp(&file[file.size() - 18], "TRUEVISION-XFILE.", 18) != 0)
        return t;
    t.footer = true;
    t.extension = u32_at(file, file.size() - 26);
    t.developer = u32_at(file, file.size() - 22);
    // Area offsets are read only when the footer names an extension area.
    if (t.extension != 0) {
        t.colour_correction = u32_at(file, t.extension + colour_correction_field);
        t.postage_stamp = u32_at(file, t.extension + postage_stamp_field);
        t.scan_lines = u32_at(file, t.extension + scan_line_field);
    }
    return t;
}

Bytes read_file(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    std::uint8_t buf[65536];
    std::size_t n;
    // Reads 64 KiB at a time until fread returns 0, at end of file or on an error alike.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

} // namespace tga_test
