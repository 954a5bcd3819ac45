// The kernels for x86-64 processors that lack AVX2: 16 bytes at a time with SSSE3's
// pshufb for the filter, the code page's 0x80..0x9F and the compaction.

#include "kernels/processor.h"
#include "kernels/text_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <cstring>

#include "kernels/code_page_shape.h"
#include "kernels/compact_patterns.h"

#define LUMVEX_SSSE3 __attribute__((target("ssse3,popcnt")))

namespace lumvex::ssse3 {
namespace {

using Block = __m128i;
constexpr std::size_t kBlockBytes = 16;
constexpr std::uint32_t kAllKept = 0xFFFFu;

LUMVEX_SSSE3 inline __m128i loadBlock(const std::uint8_t* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

LUMVEX_SSSE3 inline __m128i select(__m128i mask, __m128i whereSet, __m128i elsewhere) {
    return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, elsewhere));
}

// 0xFF for each byte at most 31 that is not 9, 10 or 13, i.e. each byte the filter drops.
LUMVEX_SSSE3 inline __m128i droppedBytes(__m128i v) {
    __m128i const atMost31 = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
    // Looked up by the low nibble: equal to the byte only for 9, 10 and 13 (bytes with
    // the top bit set look up 0).
    __m128i const whitespaceByNibble =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, -1, -1, 13, -1, -1);
    __m128i const whitespace = _mm_cmpeq_epi8(_mm_shuffle_epi8(whitespaceByNibble, v), v);
    return _mm_andnot_si128(whitespace, atMost31);
}

LUMVEX_SSSE3 inline std::uint32_t keepMask(__m128i v) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(droppedBytes(v))) & kAllKept;
}

// Writes the bytes of `v` selected by the 16-bit `mask`, in order, at `out`; returns
// their number. Stores 8 bytes per group of 8.
LUMVEX_SSSE3 inline std::size_t compactBytes(__m128i v, std::uint32_t mask, std::uint8_t* out) {
    std::uint32_t const first = mask & 0xFFu;
    std::uint32_t const second = mask >> 8;
    __m128i const low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kCompact.bytes[first]));
    __m128i const high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kCompact.bytes[second]));
    // The second group sits in the upper half of the register.
    __m128i const pattern =
        _mm_add_epi8(_mm_unpacklo_epi64(low, high), _mm_set_epi64x(0x0808080808080808, 0));
    __m128i const packed = _mm_shuffle_epi8(v, pattern);
    auto const secondAt = static_cast<std::size_t>(__builtin_popcount(first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    storeHigh8(out + secondAt, packed);
    return static_cast<std::size_t>(__builtin_popcount(mask));
}

// The same for 16 UTF-16 units, the first 8 in `first`, the next in `second`.
LUMVEX_SSSE3 inline std::size_t compactUnits(__m128i first, __m128i second, std::uint32_t mask,
                                             char16_t* out) {
    std::uint32_t const low = mask & 0xFFu;
    std::uint32_t const high = mask >> 8;
    first = _mm_shuffle_epi8(
        first, _mm_load_si128(reinterpret_cast<const __m128i*>(&kCompact.units[low])));
    second = _mm_shuffle_epi8(
        second, _mm_load_si128(reinterpret_cast<const __m128i*>(&kCompact.units[high])));
    auto const secondAt = static_cast<std::size_t>(__builtin_popcount(low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + secondAt), second);
    return static_cast<std::size_t>(__builtin_popcount(mask));
}

LUMVEX_SSSE3 inline bool isAscii(__m128i v) {
    return _mm_movemask_epi8(v) == 0;
}

LUMVEX_SSSE3 inline void widenAscii(__m128i v, __m128i& first, __m128i& second) {
    __m128i const zero = _mm_setzero_si128();
    first = _mm_unpacklo_epi8(v, zero);
    second = _mm_unpackhi_epi8(v, zero);
}

class Latin1Widening {
  public:
    explicit Latin1Widening(const AnsiTable& table) {
        for (int i = 0; i < 32; ++i) {
            low[i] = static_cast<std::uint8_t>(table[0x80 + i] & 0xFF);
            high[i] = static_cast<std::uint8_t>(table[0x80 + i] >> 8);
        }
    }

    // The units of 16 bytes: the first 8 in `first`, the next 8 in `second`.
    LUMVEX_SSSE3 void operator()(__m128i v, __m128i& first, __m128i& second) const {
        __m128i const index = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
        __m128i const isControl = _mm_cmpeq_epi8(_mm_min_epu8(index, _mm_set1_epi8(31)), index);
        // Bit 4 of the index picks 0x90..0x9F.
        __m128i const bit4 = _mm_set1_epi8(0x10);
        __m128i const upper = _mm_cmpeq_epi8(_mm_and_si128(index, bit4), bit4);
        __m128i const lowBytes = select(isControl, lookup(low, index, upper), v);
        __m128i const highBytes = _mm_and_si128(lookup(high, index, upper), isControl);
        first = _mm_unpacklo_epi8(lowBytes, highBytes);
        second = _mm_unpackhi_epi8(lowBytes, highBytes);
    }

  private:
    LUMVEX_SSSE3 static __m128i lookup(const std::uint8_t* entries, __m128i index, __m128i upper) {
        __m128i const first = _mm_load_si128(reinterpret_cast<const __m128i*>(entries));
        __m128i const second = _mm_load_si128(reinterpret_cast<const __m128i*>(entries + 16));
        return select(upper, _mm_shuffle_epi8(second, index), _mm_shuffle_epi8(first, index));
    }

    alignas(16) std::uint8_t low[32];
    alignas(16) std::uint8_t high[32];
};

#define LUMVEX_BLOCK_TARGET LUMVEX_SSSE3
#include "kernels/block_loops.h"

// ---- UTF-8: runs of ASCII in registers, the rest through the table ----

// A block stores up to 4 bytes past its last character's end (the table's 4-byte
// copies): two input bytes (6 bytes of room) are kept in reserve after each block.
constexpr std::size_t kBlockReserve = 2;

#include "kernels/block_utf8_loop.h"
#undef LUMVEX_BLOCK_TARGET

LUMVEX_SSSE3 std::size_t toUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                const Utf8Table& table, char* out) {
    std::size_t done = 0;
    std::size_t const written = encodeThroughTable(in, count, readableOnly, table,
                                                   reinterpret_cast<std::uint8_t*>(out), done);
    return written +
           portableKernels().toUtf8(in + done, count - done, readableOnly, table, out + written);
}

constexpr TextKernels kSsse3{"ssse3", toUtf16, toAnsi, toUtf8};

}  // namespace
}  // namespace lumvex::ssse3

namespace lumvex {

const TextKernels* ssse3Kernels() {
    return useKernels(KernelLevel::Ssse3) ? &ssse3::kSsse3 : nullptr;
}

}  // namespace lumvex

#else

namespace lumvex {

const TextKernels* ssse3Kernels() {
    return nullptr;
}

}  // namespace lumvex

#endif
