// The check that every encoded row decodes to its input row before it is written. The
// encoder's packets always pass it, so only damaged packets show that it looks at all.

#include "tga/row_decoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A row of symbols, each pixel `pb` bytes derived from its symbol.
Bytes pixels(const std::string& symbols, unsigned pb) {
    Bytes row;
    for (char c : symbols)
        for (unsigned b = 0; b < pb; ++b)
            row.push_back(static_cast<std::uint8_t>(c * 7 + b));
    return row;
}

// Packets from a readable description: "r3a" is a run of 3 'a', "w2ab" raw 'a' 'b'.
Bytes packets(const std::vector<std::string>& parts, unsigned pb) {
    Bytes out;
    for (const std::string& p : parts) {
        const bool run = p[0] == 'r';
        const std::size_t count_end = p.find_first_not_of("0123456789", 1);
        const int count = std::stoi(p.substr(1, count_end - 1));
        out.push_back(static_cast<std::uint8_t>((run ? 0x80 : 0) | (count - 1)));
        const Bytes body = pixels(p.substr(count_end), pb);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

struct Case {
    const char* name;
    std::string row;
    std::vector<std::string> parts;
    int trim = 0; // bytes cut from the end of the packets
    bool matches;
};

class PacketCheck : public testing::TestWithParam<unsigned> {};

TEST_P(PacketCheck, AcceptsOnlyPacketsThatDecodeToTheRow) {
    const unsigned pb = GetParam();
    const Case cases[] = {
        {"runs and raw", "aaabcdd", {"r3a", "w2bc", "r2d"}, 0, true},
        {"all raw", "abc", {"w3abc"}, 0, true},
        {"long run", std::string(40, 'e'), {"r40e"}, 0, true},
        {"run pixel differs", "aaab", {"r3b", "w1b"}, 0, false},
        {"run over unequal pixels", "aaba", {"r4a"}, 0, false},
        {"run over pixels unequal at its end", std::string(39, 'e') + "f", {"r40e"}, 0, false},
        {"raw pixel differs", "abc", {"w3abd"}, 0, false},
        {"packet leaves the row", "aab", {"r2a", "w2bb"}, 0, false},
        {"row not filled", "aabc", {"r2a", "w1b"}, 0, false},
        {"bytes left over", "ab", {"w2ab", "w1a"}, 0, false},
        {"last packet cut short", "abc", {"w3abc"}, 1, false},
        {"no packets", "a", {}, 0, false},
    };
    for (const Case& c : cases) {
        const Bytes row = pixels(c.row, pb);
        Bytes encoded = packets(c.parts, pb);
        encoded.resize(encoded.size() - static_cast<std::size_t>(c.trim));
        const auto width = static_cast<std::uint32_t>(row.size() / pb);
        EXPECT_EQ(tga::packets_match_row(encoded, pb, width, row.data()), c.matches)
            << c.name << ", pb=" << pb;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelSizes, PacketCheck, testing::Values(1u, 2u, 3u, 4u));

} // namespace
