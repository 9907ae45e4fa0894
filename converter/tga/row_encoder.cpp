#include "tga/row_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tga {
namespace {

constexpr std::uint8_t run_bit = 0x80;

template <unsigned B> inline bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) {
    if constexpr (B == 1) {
        return *a == *b;
    } else if constexpr (B == 2) {
        std::uint16_t x, y;
        std::memcpy(&x, a, 2);
        std::memcpy(&y, b, 2);
        return x == y;
    } else if constexpr (B == 3) {
        std::uint16_t x, y;
        std::memcpy(&x, a, 2);
        std::memcpy(&y, b, 2);
        return x == y && a[2] == b[2];
    } else {
        std::uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x == y;
    }
}

template <unsigned B>
std::size_t encode_row(const std::uint8_t* row, std::uint32_t width, std::int32_t* cost,
                       std::uint8_t* choice, std::uint32_t* packet_ends, std::uint8_t* out) {
    constexpr std::int32_t pb = B;
    constexpr std::uint32_t window = RowEncoder::max_packet_pixels;
    // Monotonic deque of raw-packet start candidates j, ordered by cost[j] - j*B. It never
    // holds more than `window` entries, so a fixed ring of 256 slots is enough.
    std::uint32_t start_at[256];
    std::int32_t start_score[256];
    std::uint32_t head = 0;
    std::uint32_t tail = 0;

    cost[0] = 0;
    std::uint32_t run = 0; // equal pixels ending at pixel i-1
    for (std::uint32_t i = 1; i <= width; ++i) {
        const std::int32_t score = cost[i - 1] - static_cast<std::int32_t>(i - 1) * pb;
        while (tail != head && start_score[(tail - 1) & 255] >= score)
            --tail;
        start_at[tail & 255] = i - 1;
        start_score[tail & 255] = score;
        ++tail;
        if (start_at[head & 255] + window < i)
            ++head;

        const std::uint8_t* p = row + std::size_t{i - 1} * B;
        run = (i >= 2 && same_pixel<B>(p, p - B)) ? run + 1 : 1;
        const std::uint32_t run_len = std::min(run, window);
        const std::int32_t run_cost = cost[i - run_len] + 1 + pb;
        const std::int32_t raw_cost =
            start_score[head & 255] + 1 + static_cast<std::int32_t>(i) * pb;
        if (run_cost <= raw_cost) {
            cost[i] = run_cost;
            choice[i] = static_cast<std::uint8_t>(run_bit | (run_len - 1));
        } else {
            cost[i] = raw_cost;
            choice[i] = static_cast<std::uint8_t>(i - start_at[head & 255] - 1);
        }
    }

    std::uint32_t count = 0;
    for (std::uint32_t i = width; i > 0; i -= (choice[i] & 0x7fu) + 1)
        packet_ends[count++] = i;

    std::uint8_t* o = out;
    std::uint32_t start = 0;
    while (count > 0) {
        const std::uint32_t end = packet_ends[--count];
        const std::uint32_t len = end - start;
        const std::uint8_t* src = row + std::size_t{start} * B;
        if (choice[end] & run_bit) {
            *o++ = static_cast<std::uint8_t>(run_bit | (len - 1));
            std::memcpy(o, src, B);
            o += B;
        } else {
            *o++ = static_cast<std::uint8_t>(len - 1);
            std::memcpy(o, src, std::size_t{len} * B);
            o += std::size_t{len} * B;
        }
        start = end;
    }
    return static_cast<std::size_t>(o - out);
}

} // namespace

RowEncoder::RowEncoder(std::uint32_t max_width)
    : max_width_(max_width), cost_(max_width + 1), choice_(max_width + 1),
      packet_ends_(max_width + 1) {}

std::size_t RowEncoder::encode(const std::uint8_t* row, std::uint32_t width, unsigned pixel_bytes,
                               std::uint8_t* out) {
    if (width > max_width_)
        throw std::length_error("RowEncoder: row wider than reserved");
    if (width == 0)
        return 0;
    switch (pixel_bytes) {
    case 1:
        return encode_row<1>(row, width, cost_.data(), choice_.data(), packet_ends_.data(), out);
    case 2:
        return encode_row<2>(row, width, cost_.data(), choice_.data(), packet_ends_.data(), out);
    case 3:
        return encode_row<3>(row, width, cost_.data(), choice_.data(), packet_ends_.data(), out);
    case 4:
        return encode_row<4>(row, width, cost_.data(), choice_.data(), packet_ends_.data(), out);
    default:
        throw std::invalid_argument("RowEncoder: pixel size must be 1 to 4 bytes");
    }
}

} // namespace tga
