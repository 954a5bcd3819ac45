#include "base/exit_signals.h"

#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#include "base/temporary_file_names.h"

namespace lumvex {
namespace {

#if defined(_WIN32)
constexpr std::size_t kLongestName = 32768;
#else
constexpr std::size_t kLongestName = PATH_MAX;
#endif
// Files written at once: a window may save several documents side by side.
constexpr int kSlots = 8;

enum SlotState : int {
    kFree,
    kCreating,  // the file may exist, its name is not there yet
    kNamed,
};

// All that a signal handler reads lives in static storage and is set up before it is
// needed: the handler allocates nothing and takes no lock.
struct Slot {
    std::atomic<int> state{kFree};
    std::filesystem::path::value_type name[kLongestName];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[kSlots];

}  // namespace

void removeNamedTemporaryFiles() noexcept {
    for (auto& slot : slots) {
        int state = slot.state.load(std::memory_order_acquire);
        // Another thread is creating this file (it blocks every signal meanwhile; on
        // Windows the handler has a thread of its own) and names it within a system call.
        while (state == kCreating) {
            state = slot.state.load(std::memory_order_acquire);
        }
        if (state == kNamed) {
#if defined(_WIN32)
            ::DeleteFileW(slot.name);
#else
            ::unlink(slot.name);
#endif
        }
    }
}

SignalCleanup::~SignalCleanup() {
    gone();
}

void SignalCleanup::creating() {
    gone();
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kCreating,
                                                   std::memory_order_acq_rel)) {
            slot = i;
            return;
        }
    }
}

void SignalCleanup::created(const std::filesystem::path& temporary) {
    if (slot < 0) {
        return;
    }
    auto const& name = temporary.native();
    if (name.size() >= kLongestName) {
        gone();
        return;
    }
    std::memcpy(slots[slot].name, name.c_str(), (name.size() + 1) * sizeof name[0]);
    slots[slot].state.store(kNamed, std::memory_order_release);
}

void SignalCleanup::gone() {
    if (slot >= 0) {
        slots[slot].state.store(kFree, std::memory_order_release);
        slot = -1;
    }
}

}  // namespace lumvex
