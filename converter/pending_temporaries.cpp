#include "pending_temporaries.h"

#include <atomic>
#include <cstdlib>

namespace nconvert::pending_temporaries {
namespace {

// As many as the batch program's threads can hold at once (it allows 256 jobs); a full
// table only means the output fails rather than risks a stray file. The table holds only
// states and pointers, all zero until used, so a process that never creates a named
// temporary never touches it; each path gets the memory it needs when it is remembered.
constexpr int slot_count = 256;

enum : int { empty = 0, filling = 1, live = 2 };

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads these");
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler writes this");

struct Path {
    native_char* text;
    std::size_t capacity; // in characters, with the terminating zero
};

std::atomic<int> states[slot_count];
// Written only by the thread that holds the slot in `filling`, and kept after forget() for
// the slot's next path: a handler may still be reading a forgotten one.
Path paths[slot_count];
std::atomic<bool> removing{false};

std::size_t length_of(const native_char* s) noexcept {
    std::size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

bool copy_into(Path& slot, const native_char* path) noexcept {
    const std::size_t n = length_of(path) + 1;
    if (slot.capacity < n) {
        // Nothing reads this slot's old path now: see remember().
        std::free(slot.text);
        slot.text = static_cast<native_char*>(std::malloc(n * sizeof(native_char)));
        slot.capacity = slot.text ? n : 0;
        if (!slot.text)
            return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        slot.text[i] = path[i];
    return true;
}

} // namespace

int remember(const native_char* path) noexcept {
    for (int i = 0; i < slot_count; ++i) {
        int expected = empty;
        if (!states[i].compare_exchange_strong(expected, filling))
            continue;
        // A handler that already started removing may be reading this slot's old path; the
        // sequentially consistent order of `removing` and the states makes one of us see the
        // other, so the path is never rewritten or freed under it.
        if (removing.load() || !copy_into(paths[i], path)) {
            states[i].store(empty);
            return -1;
        }
        states[i].store(live);
        return i;
    }
    return -1;
}

void forget(int slot) noexcept {
    if (slot >= 0 && slot < slot_count)
        states[slot].store(empty);
}

void remove_all() noexcept {
    removing.store(true);
    for (int i = 0; i < slot_count; ++i)
        if (states[i].load() == live)
            remove_file_now(paths[i].text);
}

} // namespace nconvert::pending_temporaries
