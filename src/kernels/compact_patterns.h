#pragma once

// The 8-element-group compaction tables that the SSSE3 and AVX2 kernels share.

#include <array>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>

#include <cstring>
#define LUMVEX_HAVE_STORE_HIGH8 1
#endif

namespace lumvex {

#ifdef LUMVEX_HAVE_STORE_HIGH8
// The upper 8 bytes of `v` at `out`, which need not be aligned. `_mm_storeh_pd` stores
// through a `double*` in some compilers' headers, which must then be aligned; this is the
// same single movhpd without that promise.
inline void storeHigh8(void* out, __m128i v) {
    auto const both = _mm_castsi128_pd(v);
    double const high = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
    std::memcpy(out, &high, sizeof high);
}
#endif

// pshufb patterns that move the kept elements of an 8-element group, selected by its
// 8-bit keep mask, to the front in order. The rest of a pattern is never looked at:
// the next group's store overwrites it.
struct CompactPatterns {
    alignas(16) std::array<std::array<std::uint8_t, 8>, 256> bytes;
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> units;  // 16-bit elements
};

constexpr CompactPatterns makeCompactPatterns() {
    CompactPatterns patterns{};
    for (int mask = 0; mask < 256; ++mask) {
        int kept = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (mask & (1 << bit)) {
                patterns.bytes[mask][kept] = static_cast<std::uint8_t>(bit);
                patterns.units[mask][2 * kept] = static_cast<std::uint8_t>(2 * bit);
                patterns.units[mask][2 * kept + 1] = static_cast<std::uint8_t>(2 * bit + 1);
                ++kept;
            }
        }
    }
    return patterns;
}

inline constexpr CompactPatterns kCompact = makeCompactPatterns();

}  // namespace lumvex
