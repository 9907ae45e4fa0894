// libFuzzer target over the reader, the re-encoder and the verifier. Any input may be
// rejected, but none may crash, and whatever we accept must verify and be a fixed point.
// The same holds with every change of pixel format allowed, whose output is in addition
// never larger than the plain one.

#include "tga/converter.h"

#include <cstdint>
#include <vector>

namespace {

void check_fixed_point(const std::uint8_t* data, std::size_t size, unsigned kinds,
                       std::vector<std::uint8_t>& once) {
    const tga::Error e = tga::convert_in_memory({data, size}, once, kinds);
    if (e.code == tga::ErrorCode::verify_failed)
        __builtin_trap(); // we wrote something that does not decode to the input
    if (e) {
        once.clear();
        return;
    }
    std::vector<std::uint8_t> twice;
    if (tga::convert_in_memory(once, twice, kinds) || twice != once)
        __builtin_trap(); // minimal output must come back unchanged
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> reformatted;
    check_fixed_point(data, size, tga::reformat_none, plain);
    check_fixed_point(data, size, tga::reformat_default | tga::reformat_palette_alpha, reformatted);
    if (plain.empty() != reformatted.empty() || reformatted.size() > plain.size())
        __builtin_trap(); // the own format is always a candidate
    return 0;
}
