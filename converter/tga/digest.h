#pragma once

#include <cstddef>
#include <cstdint>

namespace tga {

// A fast 64-bit fingerprint of a pixel row. The encoder compares every encoded row with
// its input byte for byte in memory; the fingerprints then confirm that the file read back
// from disk decodes to those same rows without reading the input a second time.
std::uint64_t row_digest(const std::uint8_t* bytes, std::size_t size);

} // namespace tga
