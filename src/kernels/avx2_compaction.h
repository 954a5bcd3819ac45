#pragma once

// Building blocks shared by the AVX2 kernels: the filter as a byte mask and the
// compaction of kept elements. Only GCC and Clang (also as mingw-w64) on x86 build them,
// as single functions for AVX2 chosen at run time; elsewhere the portable set is the
// only one.

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_AVX2_KERNELS 1
#endif

#ifdef LUMVEX_AVX2_KERNELS

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels/compact_patterns.h"
#include "kernels/text_kernels.h"

#define LUMVEX_AVX2 __attribute__((target("avx2,popcnt")))

namespace lumvex::avx2 {

LUMVEX_AVX2 inline __m256i load32(const std::uint8_t* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// The block of the loops shared with the SSSE3 set (block_loops.h): 32 bytes.
using Block = __m256i;
constexpr std::size_t kBlockBytes = 32;
constexpr std::uint32_t kAllKept = 0xFFFFFFFFu;

LUMVEX_AVX2 inline Block loadBlock(const std::uint8_t* in) {
    return load32(in);
}

LUMVEX_AVX2 inline bool isAscii(Block v) {
    return _mm256_movemask_epi8(v) == 0;
}

LUMVEX_AVX2 inline void widenAscii(Block v, Block& first, Block& second) {
    first = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
    second = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
}

// 0xFF for each byte the filter keeps: above 31, or one of 9, 10, 13.
// A 32-entry byte table looked up by the low five bits of each index byte: bit 4,
// moved where blendv reads it in `upper`, picks the second half.
LUMVEX_AVX2 inline __m256i lookup32(const std::uint8_t* entries, __m256i index, __m256i upper) {
    __m256i const first =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
    __m256i const second =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries + 16)));
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(first, index), _mm256_shuffle_epi8(second, index),
                              upper);
}

LUMVEX_AVX2 inline __m256i keptBytes(__m256i v) {
    __m256i const atMost31 = _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(31)), v);
    // Looked up by the low nibble: equal to the byte only for 9, 10 and 13 (bytes with
    // the top bit set look up 0).
    __m256i const whitespaceByNibble =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, -1, -1, 13, -1, -1,  //
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, -1, -1, 13, -1, -1);
    __m256i const whitespace = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(whitespaceByNibble, v), v);
    return _mm256_andnot_si256(_mm256_andnot_si256(whitespace, atMost31), _mm256_set1_epi8(-1));
}

LUMVEX_AVX2 inline std::uint32_t keepMask(__m256i v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(keptBytes(v)));
}

// Kept elements before the second, third and fourth group of 8 of a 32-bit mask, and in
// all four. Each is counted from the mask alone, so the stores do not wait on each other.
struct GroupOffsets {
    std::size_t second, third, fourth, total;
};

LUMVEX_AVX2 inline GroupOffsets groupOffsets(std::uint32_t mask) {
    return {static_cast<std::size_t>(__builtin_popcount(mask & 0xFFu)),
            static_cast<std::size_t>(__builtin_popcount(mask & 0xFFFFu)),
            static_cast<std::size_t>(__builtin_popcount(mask & 0xFFFFFFu)),
            static_cast<std::size_t>(__builtin_popcount(mask))};
}

LUMVEX_AVX2 inline __m128i bytePatterns(std::uint32_t first, std::uint32_t second) {
    __m128i const low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kCompact.bytes[first]));
    __m128i const high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kCompact.bytes[second]));
    // The second group sits in the upper half of the register.
    return _mm_add_epi8(_mm_unpacklo_epi64(low, high), _mm_set_epi64x(0x0808080808080808, 0));
}

LUMVEX_AVX2 inline void storeHalves(std::uint8_t* out, std::size_t secondAt, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    storeHigh8(out + secondAt, v);
}

// Writes the bytes of `v` selected by `mask`, in order, at `out`; returns their number.
// Stores 8 bytes per group of 8, so `out` must have room for 8 bytes at the position of
// each group's first kept byte.
LUMVEX_AVX2 inline std::size_t compactBytes(__m256i v, std::uint32_t mask, std::uint8_t* out) {
    GroupOffsets const at = groupOffsets(mask);
    __m128i const low = _mm_shuffle_epi8(_mm256_castsi256_si128(v),
                                         bytePatterns(mask & 0xFFu, (mask >> 8) & 0xFFu));
    __m128i const high = _mm_shuffle_epi8(_mm256_extracti128_si256(v, 1),
                                          bytePatterns((mask >> 16) & 0xFFu, mask >> 24));
    storeHalves(out, at.second, low);
    storeHalves(out + at.third, at.fourth - at.third, high);
    return at.total;
}

LUMVEX_AVX2 inline __m256i unitPatterns(std::uint32_t first, std::uint32_t second) {
    __m128i const low = _mm_load_si128(reinterpret_cast<const __m128i*>(&kCompact.units[first]));
    __m128i const high = _mm_load_si128(reinterpret_cast<const __m128i*>(&kCompact.units[second]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The same for 32 UTF-16 units, the first 16 in `first`, the next in `second`.
LUMVEX_AVX2 inline std::size_t compactUnits(__m256i first, __m256i second, std::uint32_t mask,
                                            char16_t* out) {
    GroupOffsets const at = groupOffsets(mask);
    first = _mm256_shuffle_epi8(first, unitPatterns(mask & 0xFFu, (mask >> 8) & 0xFFu));
    second = _mm256_shuffle_epi8(second, unitPatterns((mask >> 16) & 0xFFu, mask >> 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at.second),
                     _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at.third), _mm256_castsi256_si128(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at.fourth),
                     _mm256_extracti128_si256(second, 1));
    return at.total;
}

// The UTF-8 kernel, in text_kernels_avx2_utf8.cpp.
LUMVEX_AVX2 std::size_t toUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                               const Utf8Table& table, char* out);

}  // namespace lumvex::avx2

#endif
