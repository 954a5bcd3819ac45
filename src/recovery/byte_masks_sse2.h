#pragma once

// Byte masks for the salvage's SSE2 passes over a chunk, 16 bytes at a time. Every
// x86-64 processor has SSE2; elsewhere the passes take their table loops.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

#define LUMVEX_RECOVERY_SSE2 1

namespace lumvex::recovery::sse2 {

// 0xFF for each byte of `v` in `first..last`, both ends included, compared unsigned.
inline __m128i within(__m128i v, int first, int last) {
    __m128i const shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
    return _mm_cmpeq_epi8(_mm_subs_epu8(shifted, _mm_set1_epi8(static_cast<char>(last - first))),
                          _mm_setzero_si128());
}

// 0xFF for each byte of `v` equal to `value`.
inline __m128i is(__m128i v, int value) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)));
}

}  // namespace lumvex::recovery::sse2

#endif
