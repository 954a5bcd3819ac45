// The salvage's routines with SSE2, 16 bytes at a time. Every x86-64 processor has it, so
// they need no check of the processor and stand in for the plain ones there.

#include "kernels/salvage_routines.h"

#ifdef LUMVEX_SALVAGE_SSE2

#include <emmintrin.h>

namespace lumvex::sse2 {
namespace {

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

inline std::uint64_t bits(__m128i v) {
    return std::uint64_t(unsigned(_mm_movemask_epi8(v)));
}

}  // namespace

void chunkMasks(const std::uint8_t* p, ChunkMasks& masks) {
    ChunkByteBits classes;
    for (std::size_t i = 0; i < kSalvageChunk; i += 16) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i run = _mm_or_si128(within(v, 0x20, 0x7E), within(v, 0xA0, 0xFE));
        run = _mm_or_si128(run, _mm_or_si128(within(v, 0x91, 0x97), within(v, 0x84, 0x85)));
        run = _mm_or_si128(
            run, _mm_or_si128(within(v, 0x09, 0x0A), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
        run = _mm_or_si128(run, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))));
        classes.inRun |= bits(run) << i;
        classes.lower |= bits(within(v, 'a', 'z')) << i;

        classes.zero |= bits(is(v, 0)) << i;
        __m128i const other = _mm_or_si128(within(v, 0x01, 0x06), within(v, 0x1E, 0x22));
        classes.otherPage |= bits(other) << i;
        __m128i letter = _mm_or_si128(within(v, 'A', 'Z'), within(v, 'a', 'z'));
        letter = _mm_or_si128(letter, _mm_andnot_si128(_mm_or_si128(is(v, 0xD7), is(v, 0xF7)),
                                                       within(v, 0xC0, 0xFF)));
        letter =
            _mm_or_si128(letter, _mm_or_si128(is(v, 0xAA), _mm_or_si128(is(v, 0xB5), is(v, 0xBA))));
        classes.latin1Letter |= bits(letter) << i;
    }
    splitChunk(classes, p, masks);
}

std::size_t copyPlainBytes(const std::uint8_t* in, std::size_t count, char16_t* out) {
    return copyPlainSteps<1>(in, count, out, [](const std::uint8_t* bytes) {
        // 0x20..0x7E: 0x20 added, these are the bytes below 0x7F as signed.
        __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        __m128i const shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 0x20)));
        __m128i const bad = _mm_cmpgt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x7E + 0x60)));
        return _mm_movemask_epi8(bad) == 0;
    });
}

std::size_t copyPlainUnits(const std::uint8_t* in, std::size_t count, char16_t* out) {
    return copyPlainSteps<2>(in, count, out, [](const std::uint8_t* bytes) {
        // Runs hold no unit above U+22FF, so signed 16-bit compares suffice.
        auto within16 = [](__m128i v, short first, short last) {
            return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(static_cast<short>(first - 1))),
                                 _mm_cmplt_epi16(v, _mm_set1_epi16(static_cast<short>(last + 1))));
        };
        __m128i bad = _mm_setzero_si128();
        for (std::size_t i = 0; i < kSalvageStep * 2; i += 16) {
            __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            __m128i const control = _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t')),
                                                     _mm_cmplt_epi16(v, _mm_set1_epi16(0x20)));
            bad = _mm_or_si128(bad, _mm_or_si128(control, within16(v, 0x7F, 0x9F)));
            bad = _mm_or_si128(
                bad, _mm_or_si128(within16(v, 0x200B, 0x200F), within16(v, 0x2028, 0x202E)));
        }
        return _mm_movemask_epi8(bad) == 0;
    });
}

const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end) {
    if (end - p < 4) {
        return end;
    }
    const std::uint8_t* const last = end - 4;  // the last place a signature may start
    // "P" then "K": a rare pair outside zips; the two bytes after it are checked one by one.
    __m128i const letterP = _mm_set1_epi8('P');
    __m128i const letterK = _mm_set1_epi8('K');
    while (last - p >= 16) {
        __m128i const first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i const second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        auto pairs = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(first, letterP), _mm_cmpeq_epi8(second, letterK))));
        while (pairs != 0) {
            auto const at = p + __builtin_ctz(pairs);
            if (isZipSignature(at)) {
                return at;
            }
            pairs &= pairs - 1;
        }
        p += 16;
    }
    return plain::findZipSignature(p, end);
}

}  // namespace lumvex::sse2

#endif
