#include "text/growable_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "text/large_pages.h"

#if defined(__linux__)
#include <sys/mman.h>

#include <chrono>
#endif

namespace lumvex {

template <typename Unit>
GrowableText<Unit>::~GrowableText() {
    stopFaultingIn();
    std::free(data);
}

template <typename Unit>
void GrowableText<Unit>::extend(std::size_t written) {
    used += written;
#if defined(__linux__)
    filled.store(used, std::memory_order_relaxed);
#endif
}

// The kernel zeroes every fresh page when it is first written, and for a gigabyte of text
// that is a good part of the open. Set aside for a large scan, the pages a little ahead of
// the text are made on the other processor while this one converts: populating changes
// no byte, so it may run beside the writer. It stops when the text stops growing.
template <typename Unit>
void GrowableText<Unit>::faultInAhead() noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kWorthIt = std::size_t{64} << 20;
    auto const bytes = capacity * sizeof(Unit);
    if (bytes < kWorthIt) {
        return;
    }
    filled.store(used, std::memory_order_relaxed);
    auto const base = reinterpret_cast<std::uintptr_t>(data);
    auto const from = base + used * sizeof(Unit);
    try {
        faulting = std::jthread([this, base, from, bytes](std::stop_token stop) {
            constexpr std::uintptr_t kStep = std::uintptr_t{2} << 20;
            constexpr std::uintptr_t kAhead = std::uintptr_t{32} << 20;
            auto const end = base + bytes;
            auto done = (from + kStep - 1) & ~(kStep - 1);
            int waits = 0;
            while (!stop.stop_requested() && done < end && waits < 200) {
                auto const front = base + filled.load(std::memory_order_relaxed) * sizeof(Unit);
                if (done >= front + kAhead) {
                    ++waits;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                waits = 0;
                auto const step = std::min(kStep, end - done) & ~std::uintptr_t{4095};
                if (step == 0) {
                    break;
                }
                madvise(reinterpret_cast<void*>(done), step, MADV_POPULATE_WRITE);
                done += step;
            }
        });
    } catch (...) {
        // no thread: the pages come as the text reaches them
    }
#endif
}

template <typename Unit>
void GrowableText<Unit>::stopFaultingIn() noexcept {
#if defined(__linux__)
    if (faulting.joinable()) {
        faulting.request_stop();
        faulting.join();
    }
#endif
}

template <typename Unit>
bool GrowableText<Unit>::resize(std::size_t units) noexcept {
    if (units > SIZE_MAX / sizeof(Unit) / 2) {
        return false;
    }
    stopFaultingIn();
    // For large blocks the C library moves pages instead of copying them, so filling
    // 100 MB costs no pause for a copy.
    auto* moved = static_cast<Unit*>(std::realloc(data, units * sizeof(Unit)));
    if (moved == nullptr) {
        return false;
    }
    data = moved;
    capacity = units;
    adviseLargePages(data, units * sizeof(Unit));
    return true;
}

template <typename Unit>
void GrowableText<Unit>::reserve(std::size_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    if (!resize(std::max(wanted, 2 * capacity + 64)) && !resize(wanted)) {
        throw std::bad_alloc();
    }
}

template <typename Unit>
void GrowableText<Unit>::reserveMore(std::size_t count) noexcept {
    if (count <= capacity - used || count > SIZE_MAX / 4 - used) {
        return;
    }
    if (resize(used + count)) {  // a failure leaves the text as it is, to grow as needed
        faultInAhead();
    }
}

template <typename Unit>
std::span<Unit> GrowableText<Unit>::room(std::size_t count) {
    reserve(used + count);
    return {data + used, capacity - used};
}

template class GrowableText<char16_t>;
template class GrowableText<std::uint8_t>;

}  // namespace lumvex
