/*
 * Picks the output pixel format by decoding the input once to RGBA and pricing each still-eligible
 * candidate by its exact minimal RLE size, then builds the winner's header, map and attributes
 * type; TargetRow later writes RGBA rows in that format. A candidate drops out at the first row it
 * cannot hold, and any reason to keep the input's format returns no error with target own.
 */
#include "tga/format_choice.h"

#include "tga/row_decoder.h"
#include "tga/row_encoder.h"
#include "tga/tail.h"

#include <algorithm>
#include <memory>

namespace tga {
namespace {

// Low four bits of descriptor byte 17 count the alpha bits per pixel; the upper bits, the origin,
// survive a rewrite.
constexpr std::uint8_t alpha_bits_mask = 0x0f;
// TGA 2.0 attributes types 0 to 2 say the alpha field holds nothing to show.
constexpr std::uint8_t first_useful_attributes_type = 3;

bool is_gray(Rgba p) {
    return red(p) == green(p) && green(p) == blue(p);
}

// What a candidate's pixels cost as minimal RLE, while it still holds the image.
struct Candidate {
    // wanted stays true only while the caller's kinds allow this format and every row so far fits
    // it; packed sums its rows' encoded sizes.
    TargetFormat target;
    bool wanted = false;
    std::uint64_t packed = 0;
};

// Starts from the input header so ID length, size and origin stay; e.g. mapped_32 with 5 colours
// gives map type 1, image type 9, map length 5, entry size 32, depth 8 and alpha bits 8.
std::array<std::uint8_t, header_size> target_header(const Layout& in, TargetFormat t,
                                                    std::size_t map_length) {
    std::array<std::uint8_t, header_size> h = in.header;
    const bool mapped = t == TargetFormat::mapped_24 || t == TargetFormat::mapped_32;
    h[1] = mapped ? 1 : 0;
    h[2] = mapped ? 9 : t == TargetFormat::gray_8 ? 11 : 10;
    h[3] = h[4] = 0; // first entry
    h[5] = static_cast<std::uint8_t>(mapped ? map_length : 0);
    h[6] = static_cast<std::uint8_t>(mapped ? map_length >> 8 : 0);
    h[7] = mapped ? (t == TargetFormat::mapped_32 ? 32 : 24) : 0;
    h[16] = t == TargetFormat::true_colour_24 ? 24 : 8;
    // Origin bits kept; the alpha bits say what the new pixels carry: 8 in each 32-bit entry.
    h[17] = static_cast<std::uint8_t>((h[17] & ~alpha_bits_mask) |
                                      (t == TargetFormat::mapped_32 ? 8 : 0));
    return h;
}

} // namespace

// Masking off the RLE bit names types 9, 10, 11 like 1, 2, 3; e.g. type 10 at depth 32 gives
// "true-colour 32-bit", type 0 gives "type 0".
std::string pixel_format_name(std::span<const std::uint8_t, header_size> h) {
    const std::string bits = std::to_string(h[16]) + "-bit";
    switch (h[2] & 7u) {
    case 1:
        return "colour-mapped " + bits + ", " + std::to_string(h[7]) + "-bit map";
    case 2:
        return "true-colour " + bits;
    case 3:
        return "grayscale " + bits;
    default:
        return "type " + std::to_string(h[2]);
    }
}

TargetRow::TargetRow(const FormatChoice& choice)
    : target_(choice.target), pixel_bytes_(choice.target == TargetFormat::true_colour_24 ? 3 : 1) {
    for (Rgba colour : choice.palette)
        index_.find_or_add(colour);
}

bool TargetRow::write(const Rgba* pixels, std::uint32_t width, std::uint8_t* out) const {
    switch (target_) {
    case TargetFormat::true_colour_24:
        for (std::uint32_t x = 0; x < width; ++x, out += 3) {
            out[0] = blue(pixels[x]);
            out[1] = green(pixels[x]);
            out[2] = red(pixels[x]);
        }
        return true;
    case TargetFormat::gray_8:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = red(pixels[x]);
        return true;
    case TargetFormat::mapped_24:
    case TargetFormat::mapped_32:
        for (std::uint32_t x = 0; x < width; ++x) {
            const int index = index_.find(pixels[x]);
            if (index < 0)
                return false;
            out[x] = static_cast<std::uint8_t>(index);
        }
        return true;
    case TargetFormat::own:
        break;
    }
    return false;
}

Error choose_format(ByteSource& input, unsigned kinds, FormatChoice& choice) {
    choice = FormatChoice{};
    std::array<std::uint8_t, header_size> header_bytes{};
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(header_size, input.size()));
    if (auto e = input.read_at(0, std::span(header_bytes).first(n)))
        return e;
    Layout layout;
    if (auto e = read_layout(std::span(header_bytes).first(n), input.size(), layout))
        return e;
    choice.header = layout.header;
    // The own format is still written as RLE, so its header gets the RLE image type, e.g. 2
    // becomes 10.
    choice.header[2] = layout.rle_image_type;
    const unsigned image_class = layout.image_type & 7u;
    // A map beside pixels that do not use it is data of its own, which no other format keeps.
    if (kinds == reformat_none || (image_class != 1 && layout.header[1] == 1))
        return no_error();
    RgbaReader colours;
    // Inputs RgbaReader will not open keep the own format, which is not an error for the caller.
    if (colours.open(input, layout))
        return no_error();

    const unsigned bits = layout.header[16];
    Candidate true_colour{TargetFormat::true_colour_24,
                          (kinds & reformat_alpha) && !(image_class == 2 && bits == 24)};
    Candidate gray{TargetFormat::gray_8,
                   (kinds & reformat_gray) && !(image_class == 3 && bits == 8)};
    // One set of indices serves both maps; the alpha decides which of them may hold it.
    const bool maps_alpha = (kinds & reformat_palette_alpha) != 0;
    Candidate mapped{TargetFormat::mapped_24,
                     (kinds & (reformat_palette | reformat_palette_alpha)) != 0};

    const std::uint32_t width = layout.width;
    const std::size_t row_bytes = static_cast<std::size_t>(layout.row_bytes);
    // Small files get small buffers, as in encode(): untouched pages would still cost faults.
    const std::size_t io_size = std::max(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(input.size(), 4096, 256 * 1024)),
        row_bytes);
    auto in_buffer = std::make_unique<std::uint8_t[]>(io_size);
    auto row_buffer = std::make_unique<std::uint8_t[]>(row_bytes);
    auto pixels = std::make_unique<Rgba[]>(width);
    auto target = std::make_unique<std::uint8_t[]>(std::size_t{width} * 3);
    auto indices = std::make_unique<std::uint8_t[]>(width);
    // Encoded bytes are thrown away, only their count matters, so one buffer sized for 4-byte
    // pixels serves every candidate.
    auto packed = std::make_unique<std::uint8_t[]>(RowEncoder::max_encoded_size(width, 4));
    RowEncoder encoder(width);
    BufferedReader reader(input, layout.pixel_data_offset, std::span(in_buffer.get(), io_size));
    RowDecoder decoder(reader, layout.pixel_bytes, width, layout.input_is_rle,
                       std::span(row_buffer.get(), row_bytes));

    // Both flags cover every row decoded so far, so one translucent or coloured pixel rules
    // formats out for the whole image.
    bool opaque = true;
    bool all_gray = true;
    ColourIndex palette;
    std::uint64_t own_packed = 0;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = nullptr;
        if (auto e = decoder.next_row(row))
            return e;
        own_packed += encoder.encode(row, width, layout.pixel_bytes, packed.get());
        if (!colours.convert(row, width, pixels.get()))
            return no_error(); // an index outside the map has no colour to keep
        for (std::uint32_t x = 0; x < width; ++x) {
            opaque &= alpha(pixels[x]) == 0xff;
            all_gray &= is_gray(pixels[x]);
        }
        true_colour.wanted &= opaque;
        gray.wanted &= opaque && all_gray;
        // Translucent pixels keep the mapped candidate only when a 32-bit map is allowed; which
        // kind it needs is settled after the loop.
        mapped.wanted &= opaque || maps_alpha;
        for (std::uint32_t x = 0; mapped.wanted && x < width; ++x) {
            // A negative index ends the mapped candidate; indices collects this row's bytes for
            // pricing.
            const int index = palette.find_or_add(pixels[x]);
            mapped.wanted = index >= 0;
            indices[x] = static_cast<std::uint8_t>(index);
        }
        if (!true_colour.wanted && !gray.wanted && !mapped.wanted)
            return no_error();
        if (true_colour.wanted) {
            for (std::uint32_t x = 0; x < width; ++x) {
                target[3 * x] = blue(pixels[x]);
                target[3 * x + 1] = green(pixels[x]);
                target[3 * x + 2] = red(pixels[x]);
            }
            true_colour.packed += encoder.encode(target.get(), width, 3, packed.get());
        }
        if (gray.wanted) {
            for (std::uint32_t x = 0; x < width; ++x)
                target[x] = red(pixels[x]);
            gray.packed += encoder.encode(target.get(), width, 1, packed.get());
        }
        if (mapped.wanted)
            mapped.packed += encoder.encode(indices.get(), width, 1, packed.get());
    }
    if (auto e = decoder.finish())
        return e;

    // The tail after the pixel data is planned only to learn of a postage stamp and where the
    // attributes-type byte lies.
    TailPlan tail;
    if (auto e = plan_tail(input, reader.position(), {layout.height, layout.pixel_bytes}, tail))
        return e;
    if (tail.has_postage_stamp)
        return no_error();
    // An opaque image needs the plain palette kind; one allowed only by reformat_palette_alpha is
    // dropped here.
    if (opaque) {
        mapped.wanted &= (kinds & reformat_palette) != 0;
    } else {
        // -1 means there is no attributes-type byte, which counts as declaring alpha when the
        // descriptor has alpha bits.
        int attributes_type = -1;
        if (tail.attributes_type_at != 0) {
            std::uint8_t byte = 0;
            if (auto e = input.read_at(tail.attributes_type_at, std::span(&byte, 1)))
                return e;
            attributes_type = byte;
        }
        // Alpha that the file marks as holding nothing is shown by some readers and not by
        // others; a 32-bit map would declare it, and so show it everywhere.
        const bool alpha_declared =
            (layout.header[17] & alpha_bits_mask) != 0 &&
            (attributes_type < 0 || attributes_type >= first_useful_attributes_type);
        mapped.wanted &= alpha_declared;
        mapped.target = TargetFormat::mapped_32;
    }

    // Bytes of the input's colour map; the image ID is left out of every total, since each format
    // keeps it.
    const std::uint64_t own_map = layout.pixel_data_offset - header_size - layout.header[0];
    std::uint64_t best = own_map + own_packed;
    const std::uint64_t entry_bytes = opaque ? 3 : 4;
    // E.g. own map 0 plus 5000 packed bytes against 10 opaque colours (30 map bytes) plus 1200
    // packed gives 1230, so mapped wins; an equal total never replaces the best.
    const std::pair<const Candidate*, std::uint64_t> totals[] = {
        {&true_colour, true_colour.packed},
        {&gray, gray.packed},
        {&mapped, palette.size() * entry_bytes + mapped.packed},
    };
    for (const auto& [candidate, total] : totals) {
        if (candidate->wanted && total < best) {
            best = total;
            choice.target = candidate->target;
        }
    }
    if (choice.target == TargetFormat::own)
        return no_error();

    // Compared with mapped.target, which became mapped_32 for translucent images, so the palette
    // is copied only when the mapped candidate won; entries are stored blue, green, red, then
    // alpha.
    if (choice.target == mapped.target) {
        for (unsigned i = 0; i < palette.size(); ++i) {
            const Rgba c = palette.colour(i);
            choice.palette.push_back(c);
            choice.colour_map.insert(choice.colour_map.end(), {blue(c), green(c), red(c)});
            if (!opaque)
                choice.colour_map.push_back(alpha(c));
        }
    }
    choice.header = target_header(layout, choice.target, choice.palette.size());
    // TGA 2.0 attributes type 0: no alpha data. Said only where alpha was dropped; a 32-bit
    // map keeps the input's alpha, and with it the input's attributes type.
    if (colours.has_alpha() && choice.target != TargetFormat::mapped_32 &&
        tail.attributes_type_at != 0)
        choice.attributes_type = 0;
    return no_error();
}

} // namespace tga
