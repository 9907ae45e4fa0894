// libFuzzer target over the reader, the re-encoder and the verifier. Any input may be
// rejected, but none may crash, and whatever we accept must verify and be a fixed point.

#include "tga/converter.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> once;
    const tga::Error e = tga::convert_in_memory({data, size}, once);
    if (e.code == tga::ErrorCode::verify_failed)
        __builtin_trap(); // we wrote something that does not decode to the input
    if (e)
        return 0;
    std::vector<std::uint8_t> twice;
    if (tga::convert_in_memory(once, twice) || twice != once)
        __builtin_trap(); // minimal output must come back unchanged
    return 0;
}
