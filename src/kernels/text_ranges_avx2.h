#pragma once

// The vector test behind `unitsInTextRanges` (character_classes.h), inline for the run
// finder's pass over 16-bit text.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define LUMVEX_RECOVERY_TEXT_RANGES_AVX2 1

namespace lumvex::recovery::avx2 {

// Unsigned `first <= v <= last` for 16-bit units.
__attribute__((target("avx2"))) inline __m256i within16(__m256i v, int first, int last) {
    __m256i const shifted = _mm256_sub_epi16(v, _mm256_set1_epi16(static_cast<short>(first)));
    __m256i const span = _mm256_set1_epi16(static_cast<short>(last - first));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(shifted, span), shifted);
}

__attribute__((target("avx2"))) inline __m256i is16(__m256i v, int value) {
    return _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(value)));
}

// Whether the 32 little-endian units at `p` all lie in the ranges of `inTextRanges`.
__attribute__((target("avx2"))) inline bool unitsInTextRanges(const std::uint8_t* p) {
    __m256i all = _mm256_set1_epi8(-1);
    for (std::size_t i = 0; i < 64; i += 32) {
        __m256i const u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i const holes =
            _mm256_or_si256(_mm256_or_si256(is16(u, 0x038B), is16(u, 0x038D)), is16(u, 0x03A2));
        __m256i in = _mm256_or_si256(within16(u, 0x0001, 0x036F),
                                     _mm256_andnot_si256(holes, within16(u, 0x0384, 0x052F)));
        in = _mm256_or_si256(in, within16(u, 0x1E00, 0x1FBC));
        in = _mm256_or_si256(
            in, _mm256_or_si256(within16(u, 0x2000, 0x205F), within16(u, 0x20A0, 0x20C0)));
        all = _mm256_and_si256(all, in);
    }
    return _mm256_movemask_epi8(all) == -1;
}

}  // namespace lumvex::recovery::avx2

#endif
