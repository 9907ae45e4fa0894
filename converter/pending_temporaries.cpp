#include "pending_temporaries.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace nconvert::pending_temporaries {
namespace {

// As many as the batch program's threads can hold at once (it allows 256 jobs); untouched
// slots cost no memory, and a full table only means the output fails rather than risks a
// stray file.
constexpr int slot_count = 256;

enum : int { empty = 0, filling = 1, live = 2 };

struct Slot {
    std::atomic<int> state{empty};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads these");
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler writes this");

Slot slots[slot_count];
std::atomic<bool> removing{false};

} // namespace

int remember(const char* path) noexcept {
    const std::size_t n = std::strlen(path);
    if (n >= PATH_MAX)
        return -1;
    for (int i = 0; i < slot_count; ++i) {
        int expected = empty;
        if (!slots[i].state.compare_exchange_strong(expected, filling))
            continue;
        // A handler that already started removing may be reading this slot's old path; the
        // sequentially consistent order of `removing` and `state` makes one of us see the
        // other, so the path is never rewritten under it.
        if (removing.load()) {
            slots[i].state.store(empty);
            return -1;
        }
        std::memcpy(slots[i].path, path, n + 1);
        slots[i].state.store(live);
        return i;
    }
    return -1;
}

void forget(int slot) noexcept {
    if (slot >= 0 && slot < slot_count)
        slots[slot].state.store(empty);
}

void remove_all() noexcept {
    removing.store(true);
    for (Slot& slot : slots)
        if (slot.state.load() == live)
            ::unlink(slot.path);
}

} // namespace nconvert::pending_temporaries
