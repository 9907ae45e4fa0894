#pragma once

#include "tga/error.h"
#include "tga/format_choice.h"
#include "tga/header.h"
#include "tga/io.h"
#include "tga/tail.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tga {

// What encoding learned about the input and wrote to the output; verification checks the
// written file against it.
struct Conversion {
    Layout layout;
    TailPlan tail;
    std::uint64_t input_pixel_end = 0;
    std::uint64_t output_pixel_end = 0;
    std::uint64_t output_size = 0;
    std::vector<std::uint64_t> row_offsets; // output offset of each row, in stored order
    std::vector<std::uint64_t> row_digests; // fingerprint of each row's encoded bytes
    FormatChoice format;                    // what the output declares; own unless reformatted

    bool reformatted() const { return format.target != TargetFormat::own; }
};

// Streams the input once: header, image ID and colour map copied, each row decoded and
// re-encoded as minimal RLE, then the tail copied with its offsets moved. Memory is a few
// rows plus I/O buffers, whatever the image size.
Error encode(ByteSource& input, ByteSink& output, Conversion& result);

// The same, after choose_format() has picked the smallest format `reformat_kinds` allows
// (a first pass over the input). Another format than the input's is written from its RGBA
// pixels: each row is checked to show exactly the input row's RGBA before it is written.
// With reformat_none, or when the own format is smallest, the output is byte for byte what
// encode() without kinds writes.
Error encode(ByteSource& input, ByteSink& output, unsigned reformat_kinds, Conversion& result);

// encode() decodes every encoded row against its input row byte for byte before writing
// it. verify() then reads the written file back: it must parse as a TGA file, hold each
// row where it was written with the fingerprint of the bytes encoded (so the very bytes that
// passed that check), and match the input in every byte outside the pixel data (offsets
// moved). Any difference is verify_failed; input read faults keep their own code. An output
// in another format is, in addition, decoded again from the file and compared with the
// input as RGBA, pixel for pixel; its image ID, map and tail are checked the same way.
Error verify(ByteSource& input, ByteSource& output, const Conversion& conversion);

// encode + verify entirely in memory, for tests and the fuzzer.
Error convert_in_memory(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                        unsigned reformat_kinds = reformat_none);

class VectorSink final : public ByteSink {
public:
    explicit VectorSink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    Error write(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return no_error();
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

} // namespace tga
