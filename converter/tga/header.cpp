/*
 * Checks a TGA header and derives where pixel data starts, the bytes per pixel and per row, and
 * whether the file can be long enough to hold the image, storing these in a Layout the rest of the
 * converter reads.
 */
#include "tga/header.h"

#include <algorithm>

namespace tga {
namespace {

enum class ImageClass { colour_mapped, true_colour, grayscale };

// Depths each image class accepts; a 15-bit true-colour pixel still takes 2 bytes once rounded up
// below.
bool depth_allowed(ImageClass c, unsigned bits) {
    switch (c) {
    case ImageClass::colour_mapped:
        return bits == 8 || bits == 16;
    case ImageClass::true_colour:
        return bits == 15 || bits == 16 || bits == 24 || bits == 32;
    case ImageClass::grayscale:
        return bits == 8 || bits == 16;
    }
    return false;
}

} // namespace

Error read_layout(std::span<const std::uint8_t> h, std::uint64_t file_size, Layout& out) {
    // Both are checked, since a short file may give fewer header bytes than the header holds.
    if (h.size() < header_size || file_size < header_size)
        return truncated("file is shorter than a TGA header");

    const std::uint8_t id_length = h[0];
    const std::uint8_t colormap_type = h[1];
    const std::uint8_t image_type = h[2];
    const std::uint16_t cmap_length = load_u16(&h[5]);
    const std::uint8_t cmap_entry_bits = h[7];
    const std::uint16_t width = load_u16(&h[12]);
    const std::uint16_t height = load_u16(&h[14]);
    const std::uint8_t pixel_bits = h[16];

    ImageClass image_class{};
    // Clearing the RLE bit maps types 9, 10 and 11 onto 1, 2 and 3.
    switch (image_type & ~8u) {
    case 1:
        image_class = ImageClass::colour_mapped;
        break;
    case 2:
        image_class = ImageClass::true_colour;
        break;
    case 3:
        image_class = ImageClass::grayscale;
        break;
    default:
        return unsupported(image_type == 0 ? "image type 0 holds no image"
                                           : "image type is not colour-mapped, true-colour "
                                             "or grayscale");
    }
    if (colormap_type > 1)
        return unsupported("unknown colour-map type");
    if (width == 0 || height == 0)
        return malformed("image has a zero dimension");
    if (!depth_allowed(image_class, pixel_bits))
        return unsupported("pixel depth not allowed for this image type");

    if (image_class == ImageClass::colour_mapped) {
        if (colormap_type != 1 || cmap_length == 0)
            return malformed("colour-mapped image without a colour map");
        if (cmap_entry_bits != 15 && cmap_entry_bits != 16 && cmap_entry_bits != 24 &&
            cmap_entry_bits != 32)
            return unsupported("colour-map entry size is not 15, 16, 24 or 32 bits");
    } else if (colormap_type == 1 && cmap_length != 0 && cmap_entry_bits == 0) {
        return malformed("colour map with zero-bit entries");
    }

    // A colour map declared by a map-less colour-map type is ignored: its fields are copied.
    const std::uint64_t cmap_bytes =
        colormap_type == 1 ? std::uint64_t{cmap_length} * ((cmap_entry_bits + 7u) / 8u) : 0;
    // E.g. ID length 10 and 256 map entries of 15 bits, rounded to 2 bytes each for 512 bytes, put
    // the pixels 522 bytes after the header.
    const std::uint64_t pixel_data_offset = header_size + id_length + cmap_bytes;
    if (pixel_data_offset > file_size)
        return truncated("file ends inside the image ID or colour map");

    const unsigned pixel_bytes = (pixel_bits + 7u) / 8u;
    const std::uint64_t pixels = std::uint64_t{width} * height; // < 2^32, no overflow
    const std::uint64_t available = file_size - pixel_data_offset;
    const bool rle = (image_type & 8u) != 0;
    // The smallest data that can describe the image: raw bytes, or for RLE one run packet
    // per 128 pixels. Rejecting anything shorter up front keeps a lying header from
    // making us decode billions of pixels of nothing.
    const std::uint64_t least =
        rle ? (pixels + 127) / 128 * (1 + pixel_bytes) : pixels * pixel_bytes;
    // E.g. RLE with 300 x 1 pixels of 3 bytes: (300 + 127) / 128 = 3 packets of 4 bytes, so at
    // least 12 bytes must follow the map.
    if (least > available)
        return truncated("file is too short for the declared image size");

    std::copy_n(h.begin(), header_size, out.header.begin());
    out.image_type = image_type;
    // Setting the RLE bit gives the type the RLE output declares: 2 becomes 10, and 10 stays 10.
    out.rle_image_type = static_cast<std::uint8_t>(image_type | 8u);
    out.input_is_rle = rle;
    out.width = width;
    out.height = height;
    out.pixel_bytes = pixel_bytes;
    out.pixel_data_offset = pixel_data_offset;
    // Bytes of one decoded row, the same whether the input was raw or RLE.
    out.row_bytes = std::uint64_t{width} * pixel_bytes;
    return no_error();
}

} // namespace tga
