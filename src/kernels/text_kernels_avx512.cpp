#include "kernels/processor.h"
#include "kernels/text_kernels.h"

// Built by GCC and Clang (also as mingw-w64) on x86, chosen at run time like the AVX2
// set; vpcompressb (VBMI2) does the compaction, vpermi2b/w (VBMI) whole-table lookups.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_AVX512_KERNELS 1
#endif

#ifdef LUMVEX_AVX512_KERNELS

#include <immintrin.h>

#include "kernels/code_page_shape.h"

// GCC 12 takes the deliberately undefined registers inside its own AVX-512 intrinsics
// for uninitialised variables: a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define LUMVEX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))

namespace lumvex::avx512 {
namespace {

LUMVEX_AVX512 inline __m512i load64(const void* in) {
    return _mm512_loadu_si512(in);
}

LUMVEX_AVX512 inline void store64(void* out, __m512i v) {
    _mm512_storeu_si512(out, v);
}

// A bit for each of 64 bytes the filter keeps: above 31, or one of 9, 10, 13.
LUMVEX_AVX512 inline __mmask64 keepMask(__m512i v) {
    __mmask64 const atMost31 = _mm512_cmple_epu8_mask(v, _mm512_set1_epi8(31));
    // Looked up by the low nibble: equal to the byte only for 9, 10 and 13.
    __m512i const whitespaceByNibble = _mm512_broadcast_i32x4(
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, -1, -1, 13, -1, -1));
    __mmask64 const whitespace =
        _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(whitespaceByNibble, v), v);
    return static_cast<__mmask64>(~atMost31 | whitespace);
}

LUMVEX_AVX512 inline std::size_t popcount(__mmask64 mask) {
    return static_cast<std::size_t>(__builtin_popcountll(mask));
}

// ---- ANSI ----

LUMVEX_AVX512 std::size_t toAnsi(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                 std::uint8_t* out) {
    if (!readableOnly) {
        return portableKernels().toAnsi(in, count, false, out);
    }
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512i const v = load64(in + i);
        __mmask64 const keep = keepMask(v);
        // 64 bytes stored, fewer kept: fits, as at most `i` were written before.
        store64(out + written, _mm512_maskz_compress_epi8(keep, v));
        written += popcount(keep);
    }
    return written + portableKernels().toAnsi(in + i, count - i, true, out + written);
}

// ---- UTF-16 ----

// All 256 units in eight registers of 32; looked up with vpermi2w by the low six bits,
// the two high bits pick the register pair.
class UnitLookup {
  public:
    LUMVEX_AVX512 explicit UnitLookup(const AnsiTable& table) {
        for (int part = 0; part < 8; ++part) {
            parts[part] = load64(table.data() + 32 * part);
        }
    }

    // `units` holds 32 byte values widened to 16 bits.
    LUMVEX_AVX512 __m512i operator()(__m512i units) const {
        __m512i const below64 = _mm512_permutex2var_epi16(parts[0], units, parts[1]);
        __m512i const below128 = _mm512_permutex2var_epi16(parts[2], units, parts[3]);
        __m512i const below192 = _mm512_permutex2var_epi16(parts[4], units, parts[5]);
        __m512i const below256 = _mm512_permutex2var_epi16(parts[6], units, parts[7]);
        __mmask32 const bit6 = _mm512_test_epi16_mask(units, _mm512_set1_epi16(0x40));
        __mmask32 const bit7 = _mm512_test_epi16_mask(units, _mm512_set1_epi16(0x80));
        __m512i const low = _mm512_mask_mov_epi16(below64, bit6, below128);
        __m512i const high = _mm512_mask_mov_epi16(below192, bit6, below256);
        return _mm512_mask_mov_epi16(low, bit7, high);
    }

  private:
    __m512i parts[8];
};

// Latin-1 but for 0x80..0x9F: only those 32 units are looked up, with one vpermw.
class Latin1UnitLookup {
  public:
    LUMVEX_AVX512 explicit Latin1UnitLookup(const AnsiTable& table)
        : highControls(load64(table.data() + 0x80)) {}

    LUMVEX_AVX512 __m512i operator()(__m512i units) const {
        __mmask32 const isControl = _mm512_cmpeq_epi16_mask(
            _mm512_and_si512(units, _mm512_set1_epi16(static_cast<short>(0xFFE0))),
            _mm512_set1_epi16(0x80));
        return _mm512_mask_permutexvar_epi16(units, isControl, units, highControls);
    }

  private:
    __m512i highControls;
};

template <class Lookup>
LUMVEX_AVX512 std::size_t widen(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                const Lookup& lookup, char16_t* out, std::size_t& done) {
    std::size_t written = 0;
    std::size_t i = 0;
    if (!readableOnly) {
        for (; i + 32 <= count; i += 32) {
            __m256i const bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
            store64(out + i, lookup(_mm512_cvtepu8_epi16(bytes)));
        }
        done = i;
        return i;
    }
    for (; i + 64 <= count; i += 64) {
        __m512i v = load64(in + i);
        __mmask64 const keep = keepMask(v);
        // Compacted first, so only kept bytes are converted.
        v = _mm512_maskz_compress_epi8(keep, v);
        store64(out + written, lookup(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(v))));
        store64(out + written + 32, lookup(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1))));
        written += popcount(keep);
    }
    done = i;
    return written;
}

LUMVEX_AVX512 std::size_t toUtf16(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                  const AnsiTable& table, char16_t* out) {
    std::size_t done = 0;
    std::size_t const written =
        isLatin1OutsideHighControls(table)
            ? widen(in, count, readableOnly, Latin1UnitLookup(table), out, done)
            : widen(in, count, readableOnly, UnitLookup(table), out, done);
    return written +
           portableKernels().toUtf16(in + done, count - done, readableOnly, table, out + written);
}

// ---- UTF-8 ----

// One byte of each character's UTF-8 (or its length) for all 256 byte values, in four
// registers of 64; looked up with vpermi2b by the low seven bits, bit 7 picks the pair.
class ByteLookup {
  public:
    LUMVEX_AVX512 ByteLookup(const Utf8Table& table, int position) {
        alignas(64) std::uint8_t bytes[256];
        for (int byte = 0; byte < 256; ++byte) {
            bytes[byte] = position < 3 ? static_cast<std::uint8_t>(table.bytes[byte][position])
                                       : table.length[byte];
        }
        for (int part = 0; part < 4; ++part) {
            parts[part] = load64(bytes + 64 * part);
        }
    }

    LUMVEX_AVX512 __m512i operator()(__m512i v) const {
        __m512i const low = _mm512_permutex2var_epi8(parts[0], v, parts[1]);
        __m512i const high = _mm512_permutex2var_epi8(parts[2], v, parts[3]);
        return _mm512_mask_mov_epi8(low, _mm512_movepi8_mask(v), high);
    }

  private:
    __m512i parts[4];
};

// Indices that spread 16 bytes to 4-byte slots [lead, second, third, -]: each byte of a
// slot takes the slot's byte, the second one from `secondFrom` on (the other source of
// a two-source permute).
LUMVEX_AVX512 inline __m512i slotIndices(int secondFrom) {
    alignas(64) std::uint8_t indices[64];
    for (int slot = 0; slot < 16; ++slot) {
        for (int k = 0; k < 4; ++k) {
            indices[4 * slot + k] = static_cast<std::uint8_t>(slot + (k == 1 ? secondFrom : 0));
        }
    }
    return load64(indices);
}

// Each group of 16 bytes becomes 64 bytes of slots and is compacted to the used bytes
// with one vpcompressb. A group stores 64 bytes for at most 48 used, so 6 input bytes
// (18 bytes of room) stay in reserve after each block.
constexpr std::size_t kBlockReserve = 6;

LUMVEX_AVX512 std::size_t toUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                 const Utf8Table& table, char* out) {
    ByteLookup const leads(table, 0);
    ByteLookup const seconds(table, 1);
    ByteLookup const thirds(table, 2);
    ByteLookup const lengths(table, 3);
    __m512i const pairIndices = slotIndices(64);
    __m512i const slotIndex = slotIndices(0);
    // Which byte of its slot each byte is: used while the slot's length is greater.
    __m512i const positionInSlot = _mm512_set1_epi32(0x03020100);
    __mmask64 const thirdBytes = 0x4444444444444444ull;
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 64 + kBlockReserve <= count; i += 64) {
        __m512i const v = load64(in + i);
        __mmask64 const keep = readableOnly ? keepMask(v) : ~__mmask64{0};
        __m512i const lead = leads(v);
        __m512i const second = seconds(v);
        __m512i const third = thirds(v);
        __m512i const length = _mm512_maskz_mov_epi8(keep, lengths(v));
        for (int group = 0; group < 4; ++group) {
            __m512i const shift = _mm512_set1_epi8(static_cast<char>(16 * group));
            __m512i const own = _mm512_add_epi8(slotIndex, shift);
            __m512i slots =
                _mm512_permutex2var_epi8(lead, _mm512_add_epi8(pairIndices, shift), second);
            slots = _mm512_mask_permutexvar_epi8(slots, thirdBytes, own, third);
            __mmask64 const used =
                _mm512_cmpgt_epu8_mask(_mm512_permutexvar_epi8(own, length), positionInSlot);
            store64(out + written, _mm512_maskz_compress_epi8(used, slots));
            written += popcount(used);
        }
    }
    return written +
           portableKernels().toUtf8(in + i, count - i, readableOnly, table, out + written);
}

constexpr TextKernels kAvx512{"avx512", toUtf16, toAnsi, toUtf8};

}  // namespace
}  // namespace lumvex::avx512

namespace lumvex {

const TextKernels* avx512Kernels() {
    return useKernels(KernelLevel::Avx512) ? &avx512::kAvx512 : nullptr;
}

}  // namespace lumvex

#else

namespace lumvex {

const TextKernels* avx512Kernels() {
    return nullptr;
}

}  // namespace lumvex

#endif
