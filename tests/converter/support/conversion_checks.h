#pragma once

#include "tga_builder.h"

namespace tga_test {

// Asserts (GoogleTest) that `out` is `in` re-encoded: RLE type of the same class, header,
// image ID and colour map unchanged, the same pixels in packets that stay within rows,
// and the tail copied with every offset moved and the scan-line table naming our rows.
void expect_converted(const Bytes& in, const Bytes& out);

} // namespace tga_test
