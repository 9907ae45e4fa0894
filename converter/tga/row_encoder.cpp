#include "tga/row_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tga {
namespace {

constexpr std::uint8_t run_bit = 0x80;

// The encoder's steps are lambdas sharing its state; inlining them is what makes it fast.
#if defined(__GNUC__)
#define INLINE __attribute__((always_inline))
#else
#define INLINE
#endif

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

// First pixel at or after `from` that differs from pixel p (or width). Compares 24 bytes, a
// whole number of pixels of any size, at a time: long runs are what textures are made of.
template <unsigned B>
std::uint32_t run_end(const std::uint8_t* row, std::uint32_t p, std::uint32_t from,
                      std::uint32_t width) {
    constexpr std::uint32_t chunk_pixels = 24 / B;
    const std::uint8_t* first = row + std::size_t{p} * B;
    std::uint32_t e = from;
    // Most runs in a texture are short: look at a few pixels before setting up the pattern.
    for (const std::uint32_t stop = std::min(width, from + 8); e < stop; ++e) {
        if (!same_pixel<B>(row + std::size_t{e} * B, first))
            return e;
    }
    std::uint8_t pattern[24];
    std::memcpy(pattern, row + std::size_t{p} * B, B);
    for (unsigned have = B; have < 24; have *= 2) // B divides 24: doubling fills it exactly
        std::memcpy(pattern + have, pattern, std::min(have, 24 - have));
    std::uint64_t w[3];
    std::memcpy(w, pattern, 24);
    while (width - e >= chunk_pixels) {
        std::uint64_t v[3];
        std::memcpy(v, row + std::size_t{e} * B, 24);
        if (((v[0] ^ w[0]) | (v[1] ^ w[1]) | (v[2] ^ w[2])) != 0)
            break;
        e += chunk_pixels;
    }
    while (e < width && same_pixel<B>(row + std::size_t{e} * B, first))
        ++e;
    return e;
}

// First s >= p whose pixel equals the next one, or width - 1 when there is none. Blocks of
// pixels are tested without an early exit, which compilers turn into vector code: most
// rows of a photograph-like texture have no equal neighbours for long stretches.
template <unsigned B>
std::uint32_t distinct_end(const std::uint8_t* row, std::uint32_t p, std::uint32_t width) {
    constexpr std::uint32_t block = 32;
    // Short stretches are the common case between runs: test a few pixels one by one first.
    std::uint32_t s = p;
    for (const std::uint32_t stop = std::min(width - 1, p + 16); s < stop; ++s) {
        if (same_pixel<B>(row + std::size_t{s} * B, row + std::size_t{s + 1} * B))
            return s;
    }
    while (s + block < width) { // pixels s .. s + block exist
        const std::uint8_t* q = row + std::size_t{s} * B;
        unsigned any = 0;
        for (std::uint32_t k = 0; k < block; ++k)
            any |= same_pixel<B>(q + k * B, q + (k + 1) * B) ? 1u : 0u;
        if (any)
            break;
        s += block;
    }
    while (s + 1 < width && !same_pixel<B>(row + std::size_t{s} * B, row + std::size_t{s + 1} * B))
        ++s;
    return s;
}

// Short copies of choices move a fixed 16 bytes: one instruction instead of a call. Whatever
// lands past the wanted end is overwritten before it is read, and the arrays have the slack.
constexpr std::size_t copy_slack = 16;

inline void copy_choices(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n <= copy_slack)
        std::memcpy(dst, src, copy_slack);
    else
        std::memcpy(dst, src, n);
}

// choice[] values for a packet of n pixels (index n, 1..128), so that the choices along a
// stretch are copied as one block instead of computed pixel by pixel.
struct ChoiceTables {
    std::uint8_t raw[RowEncoder::max_packet_pixels + 1 + copy_slack];
    std::uint8_t run[RowEncoder::max_packet_pixels + 1 + copy_slack];
    constexpr ChoiceTables() : raw(), run() {
        for (unsigned n = 1; n <= RowEncoder::max_packet_pixels; ++n) {
            raw[n] = static_cast<std::uint8_t>(n - 1);
            run[n] = static_cast<std::uint8_t>(run_bit | (n - 1));
        }
    }
};
constexpr ChoiceTables choice_tables;

// Sliding-window minimum of cost[j] - j * B over the raw-packet start candidates j, as a
// monotonic deque in a fixed ring: at most 128 live entries plus the two pushed after a
// long run, so 256 slots never overflow.
class StartWindow {
public:
    void push(std::uint32_t j, std::int32_t score) {
        while (tail_ != head_ && score_[(tail_ - 1) & 255] >= score)
            --tail_;
        at_[tail_ & 255] = j;
        score_[tail_ & 255] = score;
        ++tail_;
    }
    // Drops candidates too far back for a packet ending at i. The newest (i - 1) stays.
    void expire(std::uint32_t i) {
        while (at_[head_ & 255] + RowEncoder::max_packet_pixels < i)
            ++head_;
    }
    std::uint32_t best_start() const { return at_[head_ & 255]; }
    std::int32_t best_score() const { return score_[head_ & 255]; }

private:
    std::uint32_t at_[256];
    std::int32_t score_[256];
    std::uint32_t head_ = 0;
    std::uint32_t tail_ = 0;
};

// cost[i] is the best size of the first i pixels, choice[i] the last packet of that best.
// The plain step below is exact anywhere; most prefixes are filled in bulk instead, because
// their answer is known in closed form (checked against exhaustive search in the tests).
// For a run of L equal pixels starting at p:
//  - i = p + 1: a one-pixel run never beats a raw packet from the window's best start, so
//    the prefix ends in that raw packet. The same holds for every pixel that differs from
//    its predecessor, and the best start stays the best until it leaves the window, so
//    whole stretches of such pixels are filled at once.
//  - i = p + 2: needs the plain step (a raw packet may take the run's first two pixels).
//  - p + 3 <= i <= p + L: a run packet ending at i is at least as good as any raw one.
//    A raw packet starting inside the run can only pay off from p + L - 2 or p + L - 1,
//    so the other starts never enter the window.
template <unsigned B>
std::size_t dp_encode(const std::uint8_t* row, std::uint32_t width, std::int32_t* cost,
                      std::uint8_t* choice, std::uint32_t* packet_ends, std::uint8_t* out) {
    constexpr std::int32_t pb = B;
    constexpr std::uint32_t limit = RowEncoder::max_packet_pixels;
    auto score = [cost](std::uint32_t j) { return cost[j] - static_cast<std::int32_t>(j) * pb; };
    StartWindow window;

    auto step = [&](std::uint32_t i, std::uint32_t run) INLINE {
        window.push(i - 1, score(i - 1));
        window.expire(i);
        const std::uint32_t run_len = std::min(run, limit);
        const std::int32_t run_cost = cost[i - run_len] + 1 + pb;
        const std::int32_t raw_cost = window.best_score() + 1 + static_cast<std::int32_t>(i) * pb;
        if (run_cost <= raw_cost) {
            cost[i] = run_cost;
            choice[i] = static_cast<std::uint8_t>(run_bit | (run_len - 1));
        } else {
            cost[i] = raw_cost;
            choice[i] = static_cast<std::uint8_t>(i - window.best_start() - 1);
        }
    };

    // Prefix ends i in [first, last], each just after a pixel that differs from the one
    // before it: all end in a raw packet from the window's best start.
    auto fill_distinct = [&](std::uint32_t first, std::uint32_t last) INLINE {
        for (std::uint32_t i = first; i <= last;) {
            window.push(i - 1, score(i - 1));
            window.expire(i);
            const std::uint32_t start = window.best_start();
            const std::int32_t base = window.best_score() + 1;
            const std::uint32_t end = std::min(last, start + limit);
            copy_choices(choice + i, choice_tables.raw + (i - start), end - i + 1);
            // Later steps read cost[] only at the last two prefixes of a stretch (a run may
            // start at the last pixel); end-1 < i is the previous block's end, already set.
            cost[end] = base + static_cast<std::int32_t>(end) * pb;
            if (end > i)
                cost[end - 1] = base + static_cast<std::int32_t>(end - 1) * pb;
            // The starts i .. end-1 all score `base`; only the newest can matter.
            if (end > i)
                window.push(end - 1, base);
            i = end + 1;
        }
    };

    // Prefix ends p+3 .. e inside a run of equal pixels p .. e-1: runs only, the last one as
    // long as allowed, the ones before it 128 long. Only the costs at e-2, e-1 and e are
    // read later.
    auto fill_run = [&](std::uint32_t p, std::uint32_t e) INLINE {
        const std::uint32_t ramp_end = std::min(e, p + limit);
        copy_choices(choice + p + 3, choice_tables.run + 3, ramp_end - p - 2);
        if (e > p + limit)
            std::memset(choice + p + limit + 1, run_bit | (limit - 1), e - p - limit);
        auto run_cost_at = [&](std::uint32_t i) {
            // Whole 128-pixel runs back to the first 128 pixels, then one run from p.
            const std::uint32_t full = (i - p - 1) / limit;
            const std::uint32_t k = i - full * limit;
            const std::int32_t first = k >= p + 3 ? cost[p] + 1 + pb : cost[k];
            return first + static_cast<std::int32_t>(full) * (1 + pb);
        };
        const std::int32_t at_e2 = run_cost_at(e - 2);
        const std::int32_t at_e1 = run_cost_at(e - 1);
        const std::int32_t at_e = run_cost_at(e);
        cost[e - 2] = at_e2;
        cost[e - 1] = at_e1;
        cost[e] = at_e;
        // Within one 128-pixel run e-1 costs what e-2 does and scores lower, which would
        // push e-2 straight back out.
        if (e - 2 >= p + 2 && at_e1 != at_e2)
            window.push(e - 2, score(e - 2));
        window.push(e - 1, score(e - 1));
    };

    cost[0] = 0;
    std::uint32_t p = 0;
    while (p < width) {
        const std::uint32_t s = distinct_end<B>(row, p, width); // p .. s-1 differ from the next
        if (s + 1 >= width) {
            fill_distinct(p + 1, width);
            break;
        }
        fill_distinct(p + 1, s + 1); // the run's first pixel differs from its predecessor too
        const std::uint32_t e = run_end<B>(row, s, s + 2, width); // s and s+1 are equal
        step(s + 2, 2);
        if (e - s >= 3)
            fill_run(s, e);
        p = e;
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

// Bits 0, 3, 6, ... 45 of x moved to bits 0 .. 15 (the inverse of spreading bits three
// apart, as for 3-D Morton codes).
inline std::uint64_t gather_every_third_bit(std::uint64_t x) {
    x &= 0x1249249249249249ull;
    x = (x ^ (x >> 2)) & 0x10c30c30c30c30c3ull;
    x = (x ^ (x >> 4)) & 0x100f00f00f00f00full;
    x = (x ^ (x >> 8)) & 0x001f0000ff0000ffull;
    x = (x ^ (x >> 16)) & 0x001f00000000ffffull;
    x = (x ^ (x >> 32)) & 0x00000000001fffffull;
    return x & 0xffffu;
}

// Bit k of `equal` (k < width - 1) says pixel k equals pixel k + 1; all later bits are 0.
// Built once per row with wide comparisons, it lets the encoder step from one run boundary
// to the next with a bit scan instead of comparing pixel by pixel.
template <unsigned B>
void mark_equal_neighbours(const std::uint8_t* row, std::uint32_t width, std::uint64_t* equal) {
    const std::uint32_t pairs = width - 1; // width >= 1
    std::fill_n(equal, pairs / 64 + 1, 0);
    std::uint32_t k = 0;
#if defined(__SSE2__)
    {
        // Pairs k .. k+15 from 16-byte loads against the same bytes one pixel on; the last
        // load ends at pixel k+16, so a row of w >= 17 pixels has blocks up to k = w - 17.
        auto block = [row](std::uint32_t first) INLINE {
            if constexpr (B == 3) {
                // 48 bytes of byte equalities; a pixel is equal when its three bytes are,
                // and every third bit is then gathered into one bit per pixel.
                const std::uint8_t* q = row + std::size_t{first} * 3;
                std::uint64_t m = 0;
                for (unsigned part = 0; part < 3; ++part) {
                    const __m128i a =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * part));
                    const __m128i b =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * part + 3));
                    m |= std::uint64_t{static_cast<std::uint32_t>(
                             _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))}
                         << (16 * part);
                }
                return gather_every_third_bit(m & (m >> 1) & (m >> 2));
            } else {
                constexpr std::uint32_t per_load = 16 / B;
                std::uint32_t bits = 0;
                for (std::uint32_t sub = 0; sub < 16; sub += per_load) {
                    const std::uint8_t* q = row + std::size_t{first + sub} * B;
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + B));
                    std::uint32_t m;
                    if constexpr (B == 1) {
                        m = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
                    } else if constexpr (B == 2) {
                        const __m128i eq = _mm_cmpeq_epi16(a, b);
                        m = static_cast<std::uint32_t>(
                            _mm_movemask_epi8(_mm_packs_epi16(eq, _mm_setzero_si128())));
                    } else {
                        m = static_cast<std::uint32_t>(
                            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))));
                    }
                    bits |= m << sub;
                }
                return std::uint64_t{bits};
            }
        };
        if (width >= 17) {
            for (; k + 17 <= width; k += 16)
                equal[k / 64] |= block(k) << (k % 64);
            if (k < pairs) {
                // The rest as one block ending at the row's end, overlapping bits already set.
                const std::uint32_t last = width - 17;
                const std::uint64_t bits = block(last);
                equal[last / 64] |= bits << (last % 64);
                if (last % 64 > 48)
                    equal[last / 64 + 1] |= bits >> (64 - last % 64);
                k = pairs;
            }
        }
    }
#endif
    for (; k < pairs; ++k) {
        if (same_pixel<B>(row + std::size_t{k} * B, row + std::size_t{k + 1} * B))
            equal[k / 64] |= std::uint64_t{1} << (k % 64);
    }
}

// First k >= from with bit k set (want_set) or clear, or `none` if there is none before it.
template <bool want_set>
inline std::uint32_t next_bit(const std::uint64_t* bits, std::uint32_t from, std::uint32_t none) {
    std::uint32_t w = from / 64;
    std::uint64_t word = (want_set ? bits[w] : ~bits[w]) & (~std::uint64_t{0} << (from % 64));
    const std::uint32_t words = none / 64 + 1;
    while (word == 0) {
        if (++w >= words)
            return none;
        word = want_set ? bits[w] : ~bits[w];
    }
    return std::min(none, w * 64 + static_cast<std::uint32_t>(std::countr_zero(word)));
}

template <unsigned B>
inline std::uint8_t* put_run(std::uint8_t* o, const std::uint8_t* pixel, std::uint32_t n) {
    *o++ = static_cast<std::uint8_t>(run_bit | (n - 1));
    std::memcpy(o, pixel, B);
    return o + B;
}

template <unsigned B>
inline std::uint8_t* put_raw(std::uint8_t* o, const std::uint8_t* pixels, std::uint32_t n) {
    *o++ = static_cast<std::uint8_t>(n - 1);
    const std::size_t bytes = std::size_t{n} * B;
    if (n == 1)
        std::memcpy(o, pixels, B); // the most common raw packet: a lone pixel between runs
    else
        std::memcpy(o, pixels, bytes);
    return o + bytes;
}

// The optimum of a row without the dynamic program, wherever it is known in closed form.
//
// A maximal run of L equal pixels is an "anchor" when 2 <= L <= 128 for B >= 2, or
// 3 <= L <= 128 for B = 1. Some optimal encoding covers every anchor with exactly one run
// packet. Take any optimal encoding and an anchor R. The packets meeting R are run packets
// inside R (a run packet holds equal pixels, and R is maximal), raw packets inside R, and
// raw packets reaching into R from the left, from the right, or across it. Drop R's pixels
// from all of them and add one run packet for R (1 + B bytes):
//  - a raw packet across R becomes two raw packets: the change is 1 + B + 1 - L*B, which is
//    <= 0 for B >= 2, L >= 2 and for B = 1, L >= 3;
//  - otherwise, if some packet lies inside R, removing it alone saves >= 1 + B, and the
//    trimmed packets save B per pixel: the change is <= 0;
//  - otherwise the packets reaching in from both sides hold all L pixels: the change is
//    1 + B - L*B < 0.
// Trimming a raw packet never breaks the 128-pixel limit, and the change touches no other
// anchor's run packet, so every anchor can be treated in turn. Hence the row's optimum is
// the anchors' run packets plus the optimum of each segment between them, solved alone:
//  - a segment with no two equal neighbours: every packet costs 1 + B bytes per pixel at
//    best, so ceil(n / 128) raw packets are optimal;
//  - B = 1, a segment of n <= 128 pixels whose only equal neighbours are runs of exactly 2:
//    a raw packet of m pixels costs 1 + m and a run of 1 or 2 costs 2, so any encoding
//    costs n + (raw packets) + (one-pixel runs). That is n when every pixel lies in a pair
//    (all pairs as runs), and otherwise at least n + 1, which one raw packet achieves;
//  - anything else (runs longer than 128, longer B = 1 segments with pairs) goes to
//    dp_encode, which is exact on any span of pixels.
// The tests compare the result with exhaustive search and an independent dynamic program.
template <unsigned B>
std::size_t encode_row(const std::uint8_t* row, std::uint32_t width, std::int32_t* cost,
                       std::uint8_t* choice, std::uint32_t* packet_ends, std::uint64_t* equal,
                       std::uint8_t* out) {
    constexpr std::uint32_t limit = RowEncoder::max_packet_pixels;
    constexpr std::uint32_t shortest_anchor = B == 1 ? 3 : 2;
    std::uint8_t* o = out;

    std::uint32_t segment = 0;       // first pixel of the segment after the last anchor
    bool segment_has_long = false;   // a run longer than 128 lies in it
    std::uint32_t segment_pairs = 0; // pixels in runs of exactly 2 (B = 1 only)
    auto flush_segment = [&](std::uint32_t end) INLINE {
        const std::uint32_t n = end - segment;
        const std::uint8_t* first = row + std::size_t{segment} * B;
        if (n == 0) {
        } else if (segment_has_long || (segment_pairs != 0 && n > limit)) {
            o += dp_encode<B>(first, n, cost, choice, packet_ends, o);
        } else if (segment_pairs == n) {
            for (std::uint32_t k = 0; k < n; k += 2)
                o = put_run<B>(o, first + std::size_t{k} * B, 2);
        } else {
            for (std::uint32_t k = 0; k < n; k += limit)
                o = put_raw<B>(o, first + std::size_t{k} * B, std::min(limit, n - k));
        }
        segment_has_long = false;
        segment_pairs = 0;
    };

    mark_equal_neighbours<B>(row, width, equal);
    std::uint32_t p = 0;
    while (p < width) {
        // p .. s-1 differ from the next pixel; s equals it.
        const std::uint32_t s = next_bit<true>(equal, p, width - 1);
        if (s + 1 >= width)
            break;
        const std::uint32_t e = next_bit<false>(equal, s + 1, width - 1) + 1; // s .. e-1 equal
        const std::uint32_t length = e - s;
        if (length >= shortest_anchor && length <= limit) {
            flush_segment(s);
            o = put_run<B>(o, row + std::size_t{s} * B, length);
            segment = e;
        } else if (length > limit) {
            segment_has_long = true;
        } else {
            segment_pairs += 2;
        }
        p = e;
    }
    flush_segment(width);
    return static_cast<std::size_t>(o - out);
}

} // namespace

RowEncoder::RowEncoder(std::uint32_t max_width)
    : max_width_(max_width), cost_(max_width + 1), choice_(max_width + 1 + copy_slack),
      packet_ends_(max_width + 1), equal_(max_width / 64 + 1) {}

std::size_t RowEncoder::encode(const std::uint8_t* row, std::uint32_t width, unsigned pixel_bytes,
                               std::uint8_t* out) {
    if (width > max_width_)
        throw std::length_error("RowEncoder: row wider than reserved");
    if (width == 0)
        return 0;
    switch (pixel_bytes) {
    case 1:
        return encode_row<1>(row, width, cost_.data(), choice_.data(), packet_ends_.data(),
                             equal_.data(), out);
    case 2:
        return encode_row<2>(row, width, cost_.data(), choice_.data(), packet_ends_.data(),
                             equal_.data(), out);
    case 3:
        return encode_row<3>(row, width, cost_.data(), choice_.data(), packet_ends_.data(),
                             equal_.data(), out);
    case 4:
        return encode_row<4>(row, width, cost_.data(), choice_.data(), packet_ends_.data(),
                             equal_.data(), out);
    default:
        throw std::invalid_argument("RowEncoder: pixel size must be 1 to 4 bytes");
    }
}

} // namespace tga
