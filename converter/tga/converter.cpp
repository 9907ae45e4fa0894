/*
 * Re-encodes a TGA image's pixel data row by row, optionally into another pixel format picked by
 * choose_format, then checks the written file against the input. encode_as streams header, image
 * ID, colour map, rows and tail through a BufferedReader and a BufferedWriter, recording in a
 * Conversion each row's output offset and digest, where the pixels end, and the tail plan. verify
 * reads the output back and relies on that record: kept bytes are compared directly, rows by
 * position and digest, and the tail by replaying write_tail into a ComparingSink. verify therefore
 * needs the Conversion that encode filled for the same input. Faults met reading the output become
 * verify_failed, while faults on the input keep their own code.
 */
#include "tga/converter.h"

#include "tga/digest.h"
#include "tga/rgba.h"
#include "tga/row_decoder.h"
#include "tga/row_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tga {
namespace {

// Upper bound for the read and write buffers; compare_decoded_pixels also uses it as its minimum.
constexpr std::size_t max_io_buffer = 256 * 1024;

// Small files get small buffers: untouched pages of a large one would still cost faults.
std::size_t io_buffer_size(std::uint64_t file_size) {
    // Clamps to [4096, max_io_buffer]: a 1000-byte file gets 4096 bytes, a 10 MB file 262144.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(file_size, 4096, max_io_buffer));
}

std::unique_ptr<std::uint8_t[]> buffer_of(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
}

// Reads at most header_size bytes, fewer when the source is shorter, and leaves judging a short or
// bad header to read_layout, which also sees the real file size.
Error read_header(ByteSource& source, Layout& layout) {
    std::array<std::uint8_t, header_size> header{};
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(header_size, source.size()));
    if (auto e = source.read_at(0, std::span(header).first(n)))
        return e;
    return read_layout(std::span(header).first(n), source.size(), layout);
}

// Turns any fault met while reading our own output into a verification failure.
Error as_verify_failure(Error e) {
    // Callers route only failures met on the output through here, so the detail survives but the
    // code says verification failed.
    if (e.code == ErrorCode::none || e.code == ErrorCode::verify_failed)
        return e;
    return {ErrorCode::verify_failed, e.detail};
}

// Compares what would be written with what is in the output, without keeping either.
class ComparingSink final : public ByteSink {
public:
    // scratch must not be empty, or write() never advances; offset_ is the next output position to
    // compare.
    ComparingSink(ByteSource& written, std::uint64_t offset, std::span<std::uint8_t> scratch)
        : written_(written), offset_(offset), scratch_(scratch) {}

    Error write(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), scratch_.size());
            if (auto e = written_.read_at(offset_, scratch_.first(n)))
                return as_verify_failure(e);
            // One scratch-sized chunk at a time, so bytes of any length need no buffer of their
            // own size.
            if (std::memcmp(scratch_.data(), bytes.data(), n) != 0)
                return {ErrorCode::verify_failed, "bytes after the pixel data differ"};
            offset_ += n;
            bytes = bytes.subspan(n);
        }
        return no_error();
    }
    // How far the comparison reached; verify checks that it equals the output size to catch
    // trailing bytes.
    std::uint64_t offset() const { return offset_; }

private:
    ByteSource& written_;
    std::uint64_t offset_;
    std::span<std::uint8_t> scratch_;
};

// Compares [from, to) of both sources in chunks no larger than either scratch; errors reading a
// keep their code, errors reading b become verify failures.
Error compare_ranges(ByteSource& a, ByteSource& b, std::uint64_t from, std::uint64_t to,
                     std::span<std::uint8_t> scratch_a, std::span<std::uint8_t> scratch_b) {
    while (from < to) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({scratch_a.size(), scratch_b.size(), to - from}));
        if (auto e = a.read_at(from, scratch_a.first(n)))
            return e;
        if (auto e = b.read_at(from, scratch_b.first(n)))
            return as_verify_failure(e);
        if (std::memcmp(scratch_a.data(), scratch_b.data(), n) != 0)
            return {ErrorCode::verify_failed, "image ID or colour map differs"};
        from += n;
    }
    return no_error();
}

// Where the output's pixels start: after the image ID and the map it was written with.
std::uint64_t output_pixel_start(const Conversion& c) {
    // Unchanged format: header, ID and map were copied, so the pixels sit where the input's did.
    // Reformatted: header, then header[0] bytes of ID, then the new map; a 5-byte ID and a
    // 768-byte map put the pixels at header_size + 773.
    if (!c.reformatted())
        return c.layout.pixel_data_offset;
    return header_size + c.layout.header[0] + c.format.colour_map.size();
}

// How RGBA pixels look in the format a conversion writes.
Error output_colours(const Conversion& c, RgbaReader& colours) {
    Layout target;
    // Passes the largest possible file size, so read_layout's size bounds cannot reject a header
    // that has no file behind it yet.
    if (auto e = read_layout(c.format.header, ~std::uint64_t{0}, target))
        return e;
    return colours.open(target, c.format.colour_map);
}

// Decodes the written file on its own terms (its header, its map, its packets) and the input
// again, both to RGBA, and compares them pixel for pixel.
Error compare_decoded_pixels(ByteSource& input, ByteSource& output, const Conversion& c) {
    Layout written;
    if (auto e = read_header(output, written))
        return as_verify_failure(e);
    RgbaReader in_colours;
    RgbaReader out_colours;
    if (auto e = in_colours.open(input, c.layout))
        return e;
    if (auto e = out_colours.open(output, written))
        return as_verify_failure(e);
    const std::uint32_t width = c.layout.width;
    const std::size_t in_row = static_cast<std::size_t>(c.layout.row_bytes);
    const std::size_t out_row = static_cast<std::size_t>(written.row_bytes);
    // Each buffer holds at least a whole row of its own side, as the row decoders need.
    const std::size_t io_size = std::max({max_io_buffer, in_row, out_row});
    auto in_buffer = buffer_of(io_size);
    auto out_buffer = buffer_of(io_size);
    auto in_rows = buffer_of(in_row);
    auto out_rows = buffer_of(out_row);
    auto in_pixels = std::make_unique<Rgba[]>(width);
    auto out_pixels = std::make_unique<Rgba[]>(width);
    BufferedReader in_reader(input, c.layout.pixel_data_offset,
                             std::span(in_buffer.get(), io_size));
    BufferedReader out_reader(output, written.pixel_data_offset,
                              std::span(out_buffer.get(), io_size));
    RowDecoder in_decoder(in_reader, c.layout.pixel_bytes, width, c.layout.input_is_rle,
                          std::span(in_rows.get(), in_row));
    RowDecoder out_decoder(out_reader, written.pixel_bytes, width, written.input_is_rle,
                           std::span(out_rows.get(), out_row));
    // Both files are decoded with their own layouts, so a wrong header, map or packet in the
    // output shows up as different RGBA values.
    for (std::uint32_t y = 0; y < c.layout.height; ++y) {
        const std::uint8_t* a = nullptr;
        const std::uint8_t* b = nullptr;
        if (auto e = in_decoder.next_row(a))
            return e;
        if (auto e = out_decoder.next_row(b))
            return as_verify_failure(e);
        // A false from either convert() is treated as a pixel mismatch.
        if (!in_colours.convert(a, width, in_pixels.get()) ||
            !out_colours.convert(b, width, out_pixels.get()) ||
            std::memcmp(in_pixels.get(), out_pixels.get(), std::size_t{width} * sizeof(Rgba)) != 0)
            return {ErrorCode::verify_failed, "the output shows other pixels than the input"};
    }
    // All rows decoded but the reader stopped elsewhere means the output's pixel data is longer or
    // shorter than recorded.
    if (out_reader.position() != c.output_pixel_end)
        return {ErrorCode::verify_failed, "pixel data ends in the wrong place"};
    return no_error();
}

Error encode_as(ByteSource& input, ByteSink& output, FormatChoice format, Conversion& result) {
    // result is reset first, so nothing from an earlier conversion survives an early error return.
    result = Conversion{};
    result.format = std::move(format);
    Layout& layout = result.layout;
    if (auto e = read_header(input, layout))
        return e;
    const bool reformat = result.reformatted();
    // Same format: the input header is reused, with its image type byte (index 2) set to
    // layout.rle_image_type, since every row is rewritten through RowEncoder.
    if (!reformat) {
        result.format.header = layout.header;
        result.format.header[2] = layout.rle_image_type;
    }
    // Only used when reformatting: the input's colours, and the same in the new format.
    RgbaReader in_colours;
    RgbaReader out_colours;
    const TargetRow target_row(result.format);
    // in_colours reads the input's pixels to RGBA; out_colours reads the new format back, and a
    // chosen format it cannot open is reported as a verification failure.
    if (reformat) {
        if (auto e = in_colours.open(input, layout))
            return e;
        if (auto e = output_colours(result, out_colours))
            return {ErrorCode::verify_failed, e.detail};
    }
    const unsigned out_pixel_bytes = reformat ? target_row.pixel_bytes() : layout.pixel_bytes;

    const std::size_t row_bytes = static_cast<std::size_t>(layout.row_bytes);
    // Raw rows are used in place in the read buffer, so it must hold a whole row.
    const std::size_t io_size = std::max(io_buffer_size(input.size()), row_bytes);
    // The worst case for one encoded row; the write buffer holds at least two of them and never
    // less than the read buffer.
    const std::size_t max_encoded = RowEncoder::max_encoded_size(layout.width, out_pixel_bytes);
    const std::size_t out_size = std::max(io_size, 2 * max_encoded);
    auto in_buffer = buffer_of(io_size);
    auto out_buffer = buffer_of(out_size);
    auto row_buffer = buffer_of(row_bytes);
    RowEncoder encoder(layout.width);
    // The writer starts at offset 0, so its position() is an absolute output offset, which is what
    // row_offsets and output_pixel_end record.
    BufferedWriter writer(output, 0, std::span(out_buffer.get(), out_size));

    if (auto e = writer.write(result.format.header.data(), header_size))
        return e;
    // Image ID and colour map go through the reader, which then continues into the pixels.
    // Another format keeps the ID and writes its own map in place of the input's.
    BufferedReader reader(input, header_size, std::span(in_buffer.get(), io_size));
    // Bytes of the ID and input map to pass on: all of them, or only the ID when reformatting, the
    // rest being read and dropped so the reader lands on the pixels.
    const std::uint64_t copied =
        reformat ? layout.header[0] : layout.pixel_data_offset - header_size;
    std::array<std::uint8_t, 4096> chunk{};
    for (std::uint64_t done = 0, left = layout.pixel_data_offset - header_size; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        if (auto e = reader.read(chunk.data(), n))
            return e;
        // keep is what is still owed of copied within this chunk: with a 10-byte ID and a
        // 5000-byte map, the first 4096-byte chunk keeps 10 and the second, of 914 bytes, keeps 0.
        const std::size_t keep =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, copied - std::min(done, copied)));
        if (auto e = writer.write(chunk.data(), keep))
            return e;
        done += n;
        left -= n;
    }
    // The chosen map follows the kept ID; output_pixel_start, which verify uses, assumes this
    // order.
    if (auto e = writer.write(result.format.colour_map.data(), result.format.colour_map.size()))
        return e;
    // Allocated only when reformatting, one row each.
    std::unique_ptr<Rgba[]> in_pixels;
    std::unique_ptr<Rgba[]> out_pixels;
    std::unique_ptr<std::uint8_t[]> converted;
    if (reformat) {
        in_pixels = std::make_unique<Rgba[]>(layout.width);
        out_pixels = std::make_unique<Rgba[]>(layout.width);
        converted = buffer_of(std::size_t{layout.width} * out_pixel_bytes);
    }

    RowDecoder decoder(reader, layout.pixel_bytes, layout.width, layout.input_is_rle,
                       std::span(row_buffer.get(), row_bytes));
    result.row_offsets.resize(layout.height);
    result.row_digests.resize(layout.height);
    // Each row is decoded, converted when needed, encoded straight into the write buffer and
    // checked before the writer advances past it.
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = nullptr;
        if (auto e = decoder.next_row(row))
            return e;
        if (reformat) {
            // The new row must show the input row's very colours before it is packed.
            const std::size_t pixels_size = std::size_t{layout.width} * sizeof(Rgba);
            // Round trip: input to RGBA, packed in the new format, read back to RGBA; any step
            // failing or any differing pixel stops the conversion.
            if (!in_colours.convert(row, layout.width, in_pixels.get()) ||
                !target_row.write(in_pixels.get(), layout.width, converted.get()) ||
                !out_colours.convert(converted.get(), layout.width, out_pixels.get()) ||
                std::memcmp(in_pixels.get(), out_pixels.get(), pixels_size) != 0)
                return {ErrorCode::verify_failed, "a row in the new format shows other pixels"};
            row = converted.get();
        }
        // Recorded before reserve, so it is the row's first byte in the output; verify expects the
        // rows back to back at these offsets.
        result.row_offsets[y] = writer.position();
        std::uint8_t* out = nullptr;
        // Space for a worst-case row is reserved so encode() writes in place; advance(n) later
        // commits only the n bytes used.
        if (auto e = writer.reserve(max_encoded, out))
            return e;
        const std::size_t n = encoder.encode(row, layout.width, out_pixel_bytes, out);
        // Decoded against the input byte for byte while both are still in cache.
        if (!packets_match_row({out, n}, out_pixel_bytes, layout.width, row))
            return {ErrorCode::verify_failed, "an encoded row does not decode to the input row"};
        // The digest of exactly the packet bytes written lets verify check the row without parsing
        // it again.
        result.row_digests[y] = row_digest(out, n);
        writer.advance(n);
    }
    // Checked before the reader's position is taken as the end of the input pixels.
    if (auto e = decoder.finish())
        return e;
    result.input_pixel_end = reader.position();
    result.output_pixel_end = writer.position();

    // The tail after the pixel data is planned on the input, then rewritten by write_tail, which
    // receives both delta and row_offsets.
    if (auto e = plan_tail(input, result.input_pixel_end, {layout.height, layout.pixel_bytes},
                           result.tail))
        return e;
    // How far everything after the pixels moves: input pixels ending at 50000 and output pixels at
    // 42000 give -8000, so a footer offset of 60000 becomes 52000.
    const std::int64_t delta = static_cast<std::int64_t>(result.output_pixel_end) -
                               static_cast<std::int64_t>(result.input_pixel_end);
    // in_buffer is free again once the pixels are read, so write_tail borrows it as scratch.
    if (auto e = write_tail(input, result.tail, delta, result.row_offsets, writer,
                            std::span(in_buffer.get(), io_size), result.format.attributes_type))
        return e;
    if (auto e = writer.flush())
        return e;
    // Taken after flush; verify first checks the output's size against this count.
    result.output_size = writer.position();
    return no_error();
}

} // namespace

Error encode(ByteSource& input, ByteSink& output, Conversion& result) {
    // Re-encodes with a default FormatChoice; choose_format is not consulted.
    return encode_as(input, output, FormatChoice{}, result);
}

Error encode(ByteSource& input, ByteSink& output, unsigned reformat_kinds, Conversion& result) {
    FormatChoice choice;
    // choose_format picks the target format from the input and the allowed kinds; its errors are
    // returned unchanged.
    if (auto e = choose_format(input, reformat_kinds, choice))
        return e;
    return encode_as(input, output, std::move(choice), result);
}

Error verify(ByteSource& input, ByteSource& output, const Conversion& c) {
    // Cheapest check first: a length other than what encode wrote fails before any reading.
    if (output.size() != c.output_size)
        return {ErrorCode::verify_failed, "output size differs from what was written"};

    Layout written;
    if (auto e = read_header(output, written))
        return as_verify_failure(e);
    // The header must equal, byte for byte, the one encode wrote, so written.pixel_bytes below
    // describes the chosen format.
    if (written.header != c.format.header)
        return {ErrorCode::verify_failed, "header differs"};

    const std::size_t max_encoded =
        RowEncoder::max_encoded_size(c.layout.width, written.pixel_bytes);
    // At least one worst-case row, since view() below must expose a whole row's packets inside the
    // buffer.
    const std::size_t io_size = std::max(io_buffer_size(output.size()), max_encoded);
    auto in_buffer = buffer_of(io_size);
    auto out_buffer = buffer_of(io_size);
    const std::uint64_t pixels_at = output_pixel_start(c);
    // kept_end closes the bytes copied verbatim from the input: the ID only when reformatted, the
    // ID and map otherwise.
    const std::uint64_t kept_end = c.reformatted() ? header_size + c.layout.header[0] : pixels_at;
    if (auto e = compare_ranges(input, output, header_size, kept_end,
                                std::span(in_buffer.get(), io_size),
                                std::span(out_buffer.get(), io_size)))
        return e;
    if (c.reformatted()) {
        // The expected map is streamed through a ComparingSink; verify failures get a clearer
        // message, other errors pass as they are.
        ComparingSink map(output, kept_end, std::span(out_buffer.get(), io_size));
        if (auto e = map.write(c.format.colour_map))
            return e.code == ErrorCode::verify_failed
                       ? Error{ErrorCode::verify_failed, "colour map differs"}
                       : e;
    }

    // encode() decoded every row against its input byte for byte before writing it. Here the
    // file read back must hold those very rows: each one where it was written, with the
    // fingerprint of the bytes that were encoded. Equal fingerprints mean equal bytes, which
    // already passed the decoding check, so parsing their packets again would prove nothing
    // more (it cost more than the fingerprint).
    BufferedReader out_reader(output, pixels_at, std::span(out_buffer.get(), io_size));
    for (std::uint32_t y = 0; y < c.layout.height; ++y) {
        // A row ends where the next begins, the last at output_pixel_end.
        const std::uint64_t end =
            y + 1 < c.layout.height ? c.row_offsets[y + 1] : c.output_pixel_end;
        // Rows must follow each other with no gap, and a length beyond max_encoded is rejected
        // before view() is asked for it.
        if (out_reader.position() != c.row_offsets[y] || end < c.row_offsets[y] ||
            end - c.row_offsets[y] > max_encoded)
            return {ErrorCode::verify_failed, "a row does not start where it was written"};
        const std::size_t length = static_cast<std::size_t>(end - c.row_offsets[y]);
        const std::uint8_t* packets = nullptr;
        if (auto e = out_reader.view(length, packets))
            return as_verify_failure(e);
        if (row_digest(packets, length) != c.row_digests[y])
            return {ErrorCode::verify_failed, "a written row differs from the encoded one"};
    }
    if (out_reader.position() != c.output_pixel_end)
        return {ErrorCode::verify_failed, "pixel data ends in the wrong place"};

    // The output's own footer must lead to the same areas, moved by the same amount.
    TailPlan moved;
    if (auto e =
            plan_tail(output, c.output_pixel_end, {c.layout.height, written.pixel_bytes}, moved))
        return as_verify_failure(e);
    const std::int64_t delta = static_cast<std::int64_t>(c.output_pixel_end) -
                               static_cast<std::int64_t>(c.input_pixel_end);
    bool same_shape = moved.has_footer == c.tail.has_footer &&
                      moved.patches.size() == c.tail.patches.size() &&
                      moved.scan_lines == c.tail.scan_lines;
    for (std::size_t i = 0; same_shape && i < moved.patches.size(); ++i) {
        const TailPatch& a = c.tail.patches[i];
        const TailPatch& b = moved.patches[i];
        // A scan-line table's old value is not compared here; its bytes are still checked when the
        // tail is replayed below.
        same_shape =
            static_cast<std::int64_t>(a.offset) + delta == static_cast<std::int64_t>(b.offset) &&
            a.is_scan_line_table == b.is_scan_line_table &&
            (a.is_scan_line_table || static_cast<std::int64_t>(a.old_value) + delta ==
                                         static_cast<std::int64_t>(b.old_value));
    }
    if (!same_shape)
        return {ErrorCode::verify_failed, "footer or extension offsets do not follow the data"};

    // The tail is regenerated exactly as encode did, but into a ComparingSink over the output, so
    // any differing byte fails; through_buffer is separate because out_buffer is the sink's
    // scratch and in_buffer is write_tail's.
    ComparingSink compare(output, c.output_pixel_end, std::span(out_buffer.get(), io_size));
    auto through_buffer = buffer_of(io_size);
    BufferedWriter through(compare, c.output_pixel_end, std::span(through_buffer.get(), io_size));
    if (auto e = write_tail(input, c.tail, delta, c.row_offsets, through,
                            std::span(in_buffer.get(), io_size), c.format.attributes_type))
        return e;
    if (auto e = through.flush())
        return e;
    // Anything past the compared tail means the output holds bytes encode never wrote.
    if (compare.offset() != output.size())
        return {ErrorCode::verify_failed, "output has extra bytes at the end"};
    // Rows were checked only against their digests; a reformatted file is also decoded as a reader
    // would and compared pixel by pixel with the input.
    if (c.reformatted())
        return compare_decoded_pixels(input, output, c);
    return no_error();
}

Error convert_in_memory(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                        unsigned reformat_kinds) {
    // output is cleared first; on an encode error it is returned without verification.
    output.clear();
    MemorySource source(input);
    VectorSink sink(output);
    Conversion conversion;
    if (auto e = encode(source, sink, reformat_kinds, conversion))
        return e;
    // verify reads the same input again through read_at with explicit offsets, so reusing source
    // needs no rewind.
    MemorySource written(output);
    return verify(source, written, conversion);
}

} // namespace tga
