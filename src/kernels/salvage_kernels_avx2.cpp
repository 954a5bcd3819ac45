// The salvage's routines with AVX2: a chunk in two steps of 32 bytes, 16 units of the line
// writer in one.

#include "kernels/salvage_routines.h"

#ifdef LUMVEX_SALVAGE_AVX2

#include <immintrin.h>

#define LUMVEX_SALVAGE_TARGET __attribute__((target("avx2")))

namespace lumvex::avx2 {
namespace {

// 0xFF for each byte of `v` in `first..last`, both ends included, compared unsigned.
LUMVEX_SALVAGE_TARGET inline __m256i within(__m256i v, int first, int last) {
    __m256i const shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(first)));
    return _mm256_cmpeq_epi8(
        _mm256_subs_epu8(shifted, _mm256_set1_epi8(static_cast<char>(last - first))),
        _mm256_setzero_si256());
}

LUMVEX_SALVAGE_TARGET inline __m256i is(__m256i v, int value) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(value)));
}

LUMVEX_SALVAGE_TARGET inline std::uint64_t bits(__m256i v) {
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(v)));
}

// Unsigned `first <= v <= last` for 16-bit units.
LUMVEX_SALVAGE_TARGET inline __m256i within16(__m256i v, int first, int last) {
    __m256i const shifted = _mm256_sub_epi16(v, _mm256_set1_epi16(static_cast<short>(first)));
    __m256i const span = _mm256_set1_epi16(static_cast<short>(last - first));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(shifted, span), shifted);
}

LUMVEX_SALVAGE_TARGET inline __m256i is16(__m256i v, int value) {
    return _mm256_cmpeq_epi16(v, _mm256_set1_epi16(static_cast<short>(value)));
}

// Even positions of each 16-byte half to its front, odd ones behind, then the halves
// reordered: the mask of the result has the 16 even positions low, the 16 odd ones high.
LUMVEX_SALVAGE_TARGET inline std::uint32_t splitBits(__m256i v) {
    __m256i const order = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                           2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    __m256i const split = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0xD8);
    return std::uint32_t(_mm256_movemask_epi8(split));
}

LUMVEX_SALVAGE_TARGET inline bool inTextRanges32(const std::uint8_t* p) {
    __m256i all = _mm256_set1_epi8(-1);
    for (std::size_t i = 0; i < kSalvageChunk; i += 32) {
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

// The `kSalvageStep` little-endian units at `in` to `out`, each control as a space and CR
// and LF as a line break. Returns the mask of those units, two bits each.
LUMVEX_SALVAGE_TARGET inline std::uint32_t cleanStep(const std::uint8_t* in, char16_t* out) {
    __m256i const u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    __m256i const breaks = _mm256_or_si256(is16(u, u'\r'), is16(u, u'\n'));
    __m256i soft =
        _mm256_andnot_si256(_mm256_or_si256(breaks, is16(u, u'\t')), within16(u, 0, 0x1F));
    soft = _mm256_or_si256(soft, within16(u, 0x7F, 0x9F));
    soft = _mm256_or_si256(
        soft, _mm256_or_si256(within16(u, 0x200B, 0x200F), within16(u, 0x2028, 0x202E)));
    __m256i cleaned = _mm256_blendv_epi8(u, _mm256_set1_epi16(u' '), soft);
    cleaned = _mm256_blendv_epi8(cleaned, _mm256_set1_epi16(u'\n'), breaks);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), cleaned);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(soft, breaks)));
}

}  // namespace

// All lanes at once, 32 bytes a step. The unit that starts at byte j has its low byte in
// the load at `p` and its high byte in the load at `p + 1`.
LUMVEX_SALVAGE_TARGET void chunkMasks(const std::uint8_t* p, ChunkMasks& masks) {
    masks = {};
    for (std::size_t i = 0; i < kSalvageChunk; i += 32) {
        __m256i const v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i const high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
        __m256i run = _mm256_or_si256(within(v, 0x20, 0x7E), within(v, 0xA0, 0xFE));
        run = _mm256_or_si256(run, _mm256_or_si256(within(v, 0x91, 0x97), within(v, 0x84, 0x85)));
        run = _mm256_or_si256(run, _mm256_or_si256(within(v, 0x09, 0x0A), is(v, 0x0D)));
        run = _mm256_or_si256(run, is(v, 0x80));
        masks.byteRun |= bits(run) << i;
        __m256i const lower = within(v, 'a', 'z');
        masks.byteWord |= bits(lower) << i;

        __m256i const latin1 = is(high, 0);
        __m256i const unitRun = _mm256_andnot_si256(is(v, 0), latin1);
        __m256i letter = _mm256_or_si256(within(v, 'A', 'Z'), lower);
        letter = _mm256_or_si256(
            letter,
            _mm256_andnot_si256(_mm256_or_si256(is(v, 0xD7), is(v, 0xF7)), within(v, 0xC0, 0xFF)));
        letter = _mm256_or_si256(
            letter, _mm256_or_si256(is(v, 0xAA), _mm256_or_si256(is(v, 0xB5), is(v, 0xBA))));
        __m256i const unitWord = _mm256_and_si256(latin1, letter);
        std::uint32_t const run16 = splitBits(unitRun);
        std::uint32_t const word16 = splitBits(unitWord);
        masks.evenRun |= std::uint64_t(run16 & 0xFFFF) << (i / 2);
        masks.oddRun |= std::uint64_t(run16 >> 16) << (i / 2);
        masks.evenWord |= std::uint64_t(word16 & 0xFFFF) << (i / 2);
        masks.oddWord |= std::uint64_t(word16 >> 16) << (i / 2);
        std::uint32_t const other16 =
            splitBits(_mm256_or_si256(within(high, 0x01, 0x06), within(high, 0x1E, 0x22)));
        masks.evenOther |= std::uint64_t(other16 & 0xFFFF) << (i / 2);
        masks.oddOther |= std::uint64_t(other16 >> 16) << (i / 2);
    }
}

LUMVEX_SALVAGE_TARGET void maybeLetters(const std::uint8_t* p, std::uint64_t& lower,
                                        std::uint64_t& unit) {
    lower = unit = 0;
    for (std::size_t i = 0; i < kSalvageChunk; i += 32) {
        __m256i const v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i const high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
        lower |= bits(within(v, 'a', 'z')) << i;
        __m256i const fromA = _mm256_cmpeq_epi8(_mm256_max_epu8(v, _mm256_set1_epi8('A')), v);
        __m256i maybe = _mm256_and_si256(is(high, 0), fromA);
        maybe = _mm256_or_si256(
            maybe, _mm256_or_si256(within(high, 0x01, 0x06), within(high, 0x1E, 0x22)));
        unit |= bits(maybe) << i;
    }
}

LUMVEX_SALVAGE_TARGET bool unitsInTextRanges(const std::uint8_t* p) {
    return inTextRanges32(p);
}

LUMVEX_SALVAGE_TARGET bool textChunk(const std::uint8_t* p, std::uint32_t& lowOnOtherPage) {
    __m256i on[2];
    for (int half = 0; half < 2; ++half) {
        __m256i const low =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half)),
                             _mm256_set1_epi16(0xFF));
        on[half] = _mm256_or_si256(within16(low, 0x01, 0x06), within16(low, 0x1E, 0x22));
    }
    // Packing interleaves the halves' 128-bit lanes; the permutation puts the units in order.
    __m256i const bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(on[0], on[1]), 0xD8);
    lowOnOtherPage = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    return inTextRanges32(p);
}

LUMVEX_SALVAGE_TARGET std::size_t cleanUnits(const std::uint8_t* in, std::size_t count,
                                             char16_t* out, std::size_t room, bool& plainBefore) {
    std::size_t done = 0;
    while (count - done >= kSalvageStep && room - done >= kSalvageStep) {
        std::uint32_t const step = cleanStep(in + 2 * done, out + done);
        if ((step & (step << 2)) != 0 || ((step & 1) != 0 && !plainBefore)) {
            break;  // unit by unit
        }
        done += kSalvageStep;
        plainBefore = (step >> 30) == 0;
    }
    return done;
}

// The same 32 bytes a step: most input holds no zip, and this look runs over all of it.
LUMVEX_SALVAGE_TARGET const std::uint8_t* findZipSignature(const std::uint8_t* p,
                                                           const std::uint8_t* end) {
    if (end - p < 4) {
        return end;
    }
    const std::uint8_t* const last = end - 4;
    __m256i const letterP = _mm256_set1_epi8('P');
    __m256i const letterK = _mm256_set1_epi8('K');
    while (last - p >= 32) {
        __m256i const first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i const second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        auto pairs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(first, letterP), _mm256_cmpeq_epi8(second, letterK))));
        while (pairs != 0) {
            auto const at = p + __builtin_ctz(pairs);
            if (isZipSignature(at)) {
                return at;
            }
            pairs &= pairs - 1;
        }
        p += 32;
    }
    return sse2::findZipSignature(p, end);
}

}  // namespace lumvex::avx2

#endif
