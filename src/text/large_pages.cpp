/*
 * Asks Linux for large pages over the whole 4 KiB pages inside a span. Spans under 4 MiB, or
 * builds without MADV_HUGEPAGE, get no advice.
 */
#include "text/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumvex {

void adviseLargePages([[maybe_unused]] const void* start,
                      [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::size_t kWorthIt = std::size_t{4} << 20;
    if (bytes < kWorthIt) {
        return;
    }
    auto const at = reinterpret_cast<std::uintptr_t>(start);
    // Start rounds up and end rounds down, so only pages wholly inside the span are advised.
    auto const first = (at + kPage - 1) & ~(kPage - 1);
    auto const last = (at + bytes) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace lumvex
