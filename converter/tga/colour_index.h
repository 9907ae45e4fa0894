#pragma once

#include "tga/rgba.h"

#include <array>
#include <cstdint>

namespace tga {

// The colours of an image in the order they first appear, up to the 256 an 8-bit index can
// name: a fixed open-addressing table, so counting an image's colours never allocates.
class ColourIndex {
public:
    static constexpr unsigned capacity = 256;

    // The colour's index, added when new; -1 when it is new and the index is full.
    int find_or_add(Rgba colour) {
        unsigned slot = slot_of(colour);
        while (indices_[slot] != 0) {
            if (keys_[slot] == colour)
                return indices_[slot] - 1;
            slot = (slot + 1) % table_size;
        }
        if (size_ == capacity)
            return -1;
        keys_[slot] = colour;
        by_index_[size_] = colour;
        indices_[slot] = static_cast<std::uint16_t>(++size_);
        return static_cast<int>(size_ - 1);
    }
    // The colour's index, or -1 when it was never added.
    int find(Rgba colour) const {
        for (unsigned slot = slot_of(colour); indices_[slot] != 0; slot = (slot + 1) % table_size)
            if (keys_[slot] == colour)
                return indices_[slot] - 1;
        return -1;
    }
    unsigned size() const { return size_; }
    Rgba colour(unsigned index) const { return by_index_[index]; }

private:
    // Four table_size per colour keep probes short.
    static constexpr unsigned table_size = 4 * capacity;
    static unsigned slot_of(Rgba colour) { return (colour * 0x9e3779b1u) >> 22; }

    std::array<Rgba, table_size> keys_{};
    std::array<std::uint16_t, table_size> indices_{}; // index + 1; 0 is an empty slot
    std::array<Rgba, capacity> by_index_{};
    unsigned size_ = 0;
};

} // namespace tga
