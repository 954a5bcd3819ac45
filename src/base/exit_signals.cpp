#include "base/exit_signals.h"

#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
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
    int folder = -1;  // POSIX: the descriptor of the folder that `name` is in, or -1
    std::filesystem::path::value_type name[kLongestName];
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

Slot slots[kSlots];
std::atomic<bool> outputInPlace{false};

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
            ::unlinkat(slot.folder >= 0 ? slot.folder : AT_FDCWD, slot.name, 0);
#endif
        }
    }
}

bool runOutputInPlace() noexcept {
    return outputInPlace.load(std::memory_order_acquire);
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
    name(-1, temporary);
}

void SignalCleanup::createdAt(int folder, const std::filesystem::path& leaf,
                              const std::filesystem::path&) {
    name(folder, leaf);
}

void SignalCleanup::name(int folder, const std::filesystem::path& file) {
    if (slot < 0) {
        return;
    }
    auto const& name = file.native();
    if (name.size() >= kLongestName) {
        gone();
        return;
    }
    slots[slot].folder = folder;
    std::memcpy(slots[slot].name, name.c_str(), (name.size() + 1) * sizeof name[0]);
    slots[slot].state.store(kNamed, std::memory_order_release);
}

void SignalCleanup::replaced() {
    gone();
    if (role == Role::EndsTheRun) {
        outputInPlace.store(true, std::memory_order_release);
    }
}

void SignalCleanup::gone() {
    if (slot >= 0) {
        slots[slot].state.store(kFree, std::memory_order_release);
        slot = -1;
    }
}

}  // namespace lumvex
