#include "extraction/text_kernels.h"

// GCC and Clang (also as mingw-w64) compile single functions for AVX2 and choose them
// at run time; elsewhere the portable set is the only one.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_AVX2_KERNELS 1
#endif

#ifdef LUMVEX_AVX2_KERNELS

#include <immintrin.h>

#include <cstring>

#define LUMVEX_AVX2 __attribute__((target("avx2,popcnt")))

namespace lumvex {
namespace {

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

constexpr CompactPatterns kCompact = makeCompactPatterns();

constexpr std::uint32_t kAllKept = 0xFFFFFFFFu;

// 0xFF for each byte the filter keeps: above 31, or one of 9, 10, 13.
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

// Kept elements before each group of 8 and in all four groups of a 32-bit mask. Each is
// counted from the mask alone, so the stores do not wait for one another.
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
    _mm_storeh_pd(reinterpret_cast<double*>(out + secondAt), _mm_castsi128_pd(v));
}

// Writes the bytes of `v` selected by `mask`, in order, at `out`; returns their number.
// Stores 8 bytes per group of 8, so `out` must have room for the whole group of 8 at
// the position of its first kept byte.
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

LUMVEX_AVX2 inline __m256i load32(const std::uint8_t* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// ---- ANSI: the kept bytes themselves ----

LUMVEX_AVX2 std::size_t avx2ToAnsi(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                   std::uint8_t* out) {
    if (!readableOnly) {
        std::memcpy(out, in, count);
        return count;
    }
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 128 <= count; i += 128) {
        __m256i const v0 = load32(in + i);
        __m256i const v1 = load32(in + i + 32);
        __m256i const v2 = load32(in + i + 64);
        __m256i const v3 = load32(in + i + 96);
        std::uint32_t const m0 = keepMask(v0);
        std::uint32_t const m1 = keepMask(v1);
        std::uint32_t const m2 = keepMask(v2);
        std::uint32_t const m3 = keepMask(v3);
        // Text mostly keeps whole runs: copy them. Checked per 128 bytes so that random
        // bytes, which almost always drop one, take the other way just as steadily.
        if ((m0 & m1 & m2 & m3) == kAllKept) {
            std::memcpy(out + written, in + i, 128);
            written += 128;
            continue;
        }
        written += compactBytes(v0, m0, out + written);
        written += compactBytes(v1, m1, out + written);
        written += compactBytes(v2, m2, out + written);
        written += compactBytes(v3, m3, out + written);
    }
    for (; i + 32 <= count; i += 32) {
        __m256i const v = load32(in + i);
        written += compactBytes(v, keepMask(v), out + written);
    }
    return written + portableKernels().toAnsi(in + i, count - i, true, out + written);
}

// ---- UTF-16 ----

// Code pages that equal Latin-1 but for 0x80..0x9F (Windows-1252 among them) convert
// with a 32-entry lookup in registers.
bool isLatin1OutsideHighControls(const AnsiTable& table) {
    for (int byte = 0; byte < 256; ++byte) {
        if ((byte < 0x80 || byte > 0x9F) && table[byte] != byte) {
            return false;
        }
    }
    return true;
}

class Latin1Widening {
  public:
    LUMVEX_AVX2 explicit Latin1Widening(const AnsiTable& table) {
        alignas(16) std::uint8_t low[32];
        alignas(16) std::uint8_t high[32];
        for (int i = 0; i < 32; ++i) {
            low[i] = static_cast<std::uint8_t>(table[0x80 + i] & 0xFF);
            high[i] = static_cast<std::uint8_t>(table[0x80 + i] >> 8);
        }
        lowFirst = broadcast(low);
        lowSecond = broadcast(low + 16);
        highFirst = broadcast(high);
        highSecond = broadcast(high + 16);
    }

    // The units of 32 bytes: the first 16 in `first`, the next 16 in `second`.
    LUMVEX_AVX2 void operator()(const std::uint8_t*, __m256i v, __m256i& first,
                                __m256i& second) const {
        __m256i const index = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i const isControl =
            _mm256_cmpeq_epi8(_mm256_min_epu8(index, _mm256_set1_epi8(31)), index);
        // Bit 4 of the index, moved to the bit blendv reads, picks 0x90..0x9F.
        __m256i const upper = _mm256_slli_epi16(index, 3);
        __m256i low = _mm256_blendv_epi8(_mm256_shuffle_epi8(lowFirst, index),
                                         _mm256_shuffle_epi8(lowSecond, index), upper);
        __m256i high = _mm256_blendv_epi8(_mm256_shuffle_epi8(highFirst, index),
                                          _mm256_shuffle_epi8(highSecond, index), upper);
        low = _mm256_blendv_epi8(v, low, isControl);
        high = _mm256_and_si256(high, isControl);
        __m256i const unitsA = _mm256_unpacklo_epi8(low, high);  // bytes 0..7, 16..23
        __m256i const unitsB = _mm256_unpackhi_epi8(low, high);  // bytes 8..15, 24..31
        first = _mm256_permute2x128_si256(unitsA, unitsB, 0x20);
        second = _mm256_permute2x128_si256(unitsA, unitsB, 0x31);
    }

  private:
    LUMVEX_AVX2 static __m256i broadcast(const std::uint8_t* sixteen) {
        return _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen)));
    }

    __m256i lowFirst, lowSecond, highFirst, highSecond;
};

// Any other table: each byte's unit fetched with a gather from a 32-bit copy of it.
class GatherWidening {
  public:
    LUMVEX_AVX2 explicit GatherWidening(const AnsiTable& table) {
        for (int byte = 0; byte < 256; byte += 16) {
            __m256i const units =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.data() + byte));
            _mm256_store_si256(reinterpret_cast<__m256i*>(wide + byte),
                               _mm256_cvtepu16_epi32(_mm256_castsi256_si128(units)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(wide + byte + 8),
                               _mm256_cvtepu16_epi32(_mm256_extracti128_si256(units, 1)));
        }
    }

    LUMVEX_AVX2 void operator()(const std::uint8_t* in, __m256i, __m256i& first,
                                __m256i& second) const {
        // Packing two gathers interleaves their halves; the permute puts them in order.
        first = _mm256_permute4x64_epi64(_mm256_packus_epi32(gather(in), gather(in + 8)), 0xD8);
        second =
            _mm256_permute4x64_epi64(_mm256_packus_epi32(gather(in + 16), gather(in + 24)), 0xD8);
    }

  private:
    LUMVEX_AVX2 __m256i gather(const std::uint8_t* in) const {
        __m256i const index =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(wide), index, 4);
    }

    alignas(32) std::uint32_t wide[256];
};

template <class Widening>
LUMVEX_AVX2 std::size_t widenBlocks(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                    const Widening& widen, char16_t* out, std::size_t& done) {
    std::size_t written = 0;
    std::size_t i = 0;
    __m256i first;
    __m256i second;
    if (!readableOnly) {
        for (; i + 32 <= count; i += 32) {
            widen(in + i, load32(in + i), first, second);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), first);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), second);
        }
        done = i;
        return i;
    }
    for (; i + 32 <= count; i += 32) {
        __m256i const v = load32(in + i);
        widen(in + i, v, first, second);
        written += compactUnits(first, second, keepMask(v), out + written);
    }
    done = i;
    return written;
}

LUMVEX_AVX2 std::size_t avx2ToUtf16(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                    const AnsiTable& table, char16_t* out) {
    std::size_t done = 0;
    std::size_t const written =
        isLatin1OutsideHighControls(table)
            ? widenBlocks(in, count, readableOnly, Latin1Widening(table), out, done)
            : widenBlocks(in, count, readableOnly, GatherWidening(table), out, done);
    return written +
           portableKernels().toUtf16(in + done, count - done, readableOnly, table, out + written);
}

// ---- UTF-8 ----

// Whether bytes below 0x80 stay themselves, so that ASCII runs need no lookup.
bool isAsciiIdentity(const Utf8Table& table) {
    for (int byte = 0; byte < 0x80; ++byte) {
        if (table.length[byte] != 1 || table.bytes[byte][0] != static_cast<char>(byte)) {
            return false;
        }
    }
    return true;
}

// Eight bytes as eight 4-byte slots holding their UTF-8 sequences, compacted down to
// the used bytes. `keep` holds 0xFF for each byte the filter keeps. The last group's
// 8-byte store may reach 2 bytes past this block's share of the output.
LUMVEX_AVX2 inline std::size_t encodeEight(const std::uint8_t* in, __m128i keep,
                                           const Utf8Table& table, char* out) {
    __m256i const index =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
    __m256i const slots =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(table.bytes.data()), index, 4);
    // The length follows from the lead byte, as everywhere in UTF-8: 1, or 2 from 0xC0,
    // or 3 from 0xE0; 0 for a dropped byte.
    __m256i const lead = _mm256_and_si256(slots, _mm256_set1_epi32(0xFF));
    __m256i length = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_set1_epi32(1), _mm256_cmpgt_epi32(lead, _mm256_set1_epi32(0xBF))),
        _mm256_cmpgt_epi32(lead, _mm256_set1_epi32(0xDF)));
    length = _mm256_and_si256(length, _mm256_cvtepi8_epi32(keep));
    __m256i const lengthInEveryByte = _mm256_shuffle_epi8(
        length, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,  //
                                 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    __m256i const used = _mm256_cmpgt_epi8(
        lengthInEveryByte, _mm256_setr_epi8(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,  //
                                            0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3));
    auto const mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(used));
    return compactBytes(slots, mask, reinterpret_cast<std::uint8_t*>(out));
}

LUMVEX_AVX2 std::size_t avx2ToUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                   const Utf8Table& table, char* out) {
    bool const asciiIdentity = isAsciiIdentity(table);
    auto* const bytesOut = reinterpret_cast<std::uint8_t*>(out);
    std::size_t written = 0;
    std::size_t i = 0;
    // One byte more than a block must remain, so the 2 bytes the last store may reach
    // past the block's share still fall inside the output.
    for (; i + 33 <= count; i += 32) {
        __m256i const v = load32(in + i);
        __m256i const keep = readableOnly ? keptBytes(v) : _mm256_set1_epi8(-1);
        if (asciiIdentity && _mm256_movemask_epi8(v) == 0) {
            written += compactBytes(v, static_cast<std::uint32_t>(_mm256_movemask_epi8(keep)),
                                    bytesOut + written);
            continue;
        }
        __m128i const keepLow = _mm256_castsi256_si128(keep);
        __m128i const keepHigh = _mm256_extracti128_si256(keep, 1);
        written += encodeEight(in + i, keepLow, table, out + written);
        written += encodeEight(in + i + 8, _mm_srli_si128(keepLow, 8), table, out + written);
        written += encodeEight(in + i + 16, keepHigh, table, out + written);
        written += encodeEight(in + i + 24, _mm_srli_si128(keepHigh, 8), table, out + written);
    }
    return written +
           portableKernels().toUtf8(in + i, count - i, readableOnly, table, out + written);
}

constexpr TextKernels kAvx2{"avx2", avx2ToUtf16, avx2ToAnsi, avx2ToUtf8};

}  // namespace

const TextKernels* avx2Kernels() {
    // Also safe when called before the runtime has filled in the processor's features.
    __builtin_cpu_init();
    bool const supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return supported ? &kAvx2 : nullptr;
}

}  // namespace lumvex

#else

namespace lumvex {

const TextKernels* avx2Kernels() {
    return nullptr;
}

}  // namespace lumvex

#endif
