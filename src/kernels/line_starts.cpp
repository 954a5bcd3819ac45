/*
 * Finds where lines start in UTF-16 or single-byte text: after every LF, and after every CR not
 * directly followed by LF, so a CRLF pair counts once, at its LF. The SSE2 and AVX2 scanners
 * compare 64 units at a time into two 64-bit masks, one for LF and one for CR, and pushBlock turns
 * their set bits into ascending positions. findPlain handles the tail of fewer than 64 units. Each
 * list of scanners is built once, plain first and AVX2 last only when the kernel level allows it,
 * and findLineStarts keeps the last entry from its first call.
 */
#include "kernels/line_starts.h"

#include <bit>
#include <cstdint>

#include "kernels/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_LINE_STARTS_AVX2 1
#include <immintrin.h>
#endif

namespace lumvex {
namespace {

// Unit is char16_t or std::uint8_t; each unit is widened to char16_t so the same comparisons serve
// both.
template <typename Unit>
void findPlain(const Unit* in, std::size_t count, std::size_t base,
               std::vector<std::size_t>& starts) {
    for (std::size_t i = 0; i < count; ++i) {
        char16_t const c = in[i];
        // A CR at i + 1 == count ends a line because count is the end of the text, which is why
        // the vector scanners call this only on their final tail.
        if (c == u'\n' || (c == u'\r' && (i + 1 == count || in[i + 1] != u'\n'))) {
            starts.push_back(base + i + 1);
        }
    }
}

// The line ends of 64 units at `at`, given one bit per unit for LF and for CR: an LF,
// or a CR whose next unit (the first after the block for the last one) is no LF.
template <typename Unit>
inline void pushBlock(const Unit* in, std::size_t count, std::size_t at, std::size_t base,
                      std::uint64_t lineFeeds, std::uint64_t returns,
                      std::vector<std::size_t>& starts) {
    // A block with neither LF nor CR, the usual case inside long lines, skips the next-unit read
    // and the bit loop.
    if ((lineFeeds | returns) == 0) {
        return;
    }
    // Only the last unit's follower lies outside the block; when the block ends the text (at + 64
    // == count), a CR in the last place stays a line end, as in findPlain.
    bool const lineFeedAfter = at + 64 < count && in[at + 64] == u'\n';
    // Bit j says unit j + 1 is LF. Example: CR at 5 and LF at 6 set returns bit 5 and lineFeeds
    // bit 6; the shift puts bit 5 here, so the CR is dropped and only the LF pushes base + at + 7.
    std::uint64_t const followedByLineFeed =
        (lineFeeds >> 1) | (std::uint64_t{lineFeedAfter} << 63);
    // countr_zero finds the lowest set bit and ends &= ends - 1 clears it, so positions are pushed
    // in ascending order, one per line end.
    for (std::uint64_t ends = lineFeeds | (returns & ~followedByLineFeed); ends != 0;
         ends &= ends - 1) {
        starts.push_back(base + at + static_cast<std::size_t>(std::countr_zero(ends)) + 1);
    }
}

#if defined(__SSE2__)

// One bit per unit of 16 that equals `wanted`.
inline std::uint64_t matches16(__m128i first, __m128i second, __m128i wanted) {
    // cmpeq_epi16 gives 0xFFFF per matching unit; packs_epi16 saturates that to byte 0xFF and 0 to
    // 0, so 16 bytes (the 8 units of first, then second) hold one flag each for movemask.
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(first, wanted), _mm_cmpeq_epi16(second, wanted))));
}

void findSse2(const char16_t* in, std::size_t count, std::size_t base,
              std::vector<std::size_t>& starts) {
    __m128i const lineFeed = _mm_set1_epi16(u'\n');
    __m128i const carriageReturn = _mm_set1_epi16(u'\r');
    std::size_t i = 0;
    // Each pass covers 64 units as four pairs of 8-unit registers; pair k fills bits 16k..16k+15,
    // so bit j of each mask is unit i + j.
    for (; i + 64 <= count; i += 64) {
        std::uint64_t lineFeeds = 0;
        std::uint64_t returns = 0;
        for (int k = 0; k < 4; ++k) {
            auto const* units = reinterpret_cast<const __m128i*>(in + i + 16 * k);
            __m128i const first = _mm_loadu_si128(units);
            __m128i const second = _mm_loadu_si128(units + 1);
            lineFeeds |= matches16(first, second, lineFeed) << (16 * k);
            returns |= matches16(first, second, carriageReturn) << (16 * k);
        }
        pushBlock(in, count, i, base, lineFeeds, returns, starts);
    }
    findPlain(in + i, count - i, base + i, starts);
}

// One bit per byte of 16 that equals `wanted`.
inline std::uint64_t bytes16(__m128i bytes, __m128i wanted) {
    // 16 bytes fill one register, so four loads cover the 64-byte block without packing.
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
}

void findBytesSse2(const std::uint8_t* in, std::size_t count, std::size_t base,
                   std::vector<std::size_t>& starts) {
    __m128i const lineFeed = _mm_set1_epi8('\n');
    __m128i const carriageReturn = _mm_set1_epi8('\r');
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        std::uint64_t lineFeeds = 0;
        std::uint64_t returns = 0;
        for (int k = 0; k < 4; ++k) {
            __m128i const bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * k));
            lineFeeds |= bytes16(bytes, lineFeed) << (16 * k);
            returns |= bytes16(bytes, carriageReturn) << (16 * k);
        }
        pushBlock(in, count, i, base, lineFeeds, returns, starts);
    }
    findPlain(in + i, count - i, base + i, starts);
}

#endif

#if defined(LUMVEX_LINE_STARTS_AVX2)

#define LUMVEX_LINE_STARTS_TARGET __attribute__((target("avx2")))

// One bit per unit of 32 that equals `wanted`. packs works within each 128-bit half,
// so the 64-bit quarters are put back in order before the bits are taken.
LUMVEX_LINE_STARTS_TARGET inline std::uint64_t matches32(__m256i first, __m256i second,
                                                         __m256i wanted) {
    __m256i const packed =
        _mm256_packs_epi16(_mm256_cmpeq_epi16(first, wanted), _mm256_cmpeq_epi16(second, wanted));
    // packs leaves the quarters as units 0-7, 16-23, 8-15, 24-31; selector 0b11011000 takes
    // quarters 0, 2, 1, 3. The std::uint32_t cast keeps a negative int from movemask (unit 31
    // matching) from sign-extending into the upper half that findAvx2 fills with the next 32
    // units.
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0b11011000)));
}

LUMVEX_LINE_STARTS_TARGET void findAvx2(const char16_t* in, std::size_t count, std::size_t base,
                                        std::vector<std::size_t>& starts) {
    __m256i const lineFeed = _mm256_set1_epi16(u'\n');
    __m256i const carriageReturn = _mm256_set1_epi16(u'\r');
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        auto const* units = reinterpret_cast<const __m256i*>(in + i);
        __m256i const a = _mm256_loadu_si256(units);
        __m256i const b = _mm256_loadu_si256(units + 1);
        __m256i const c = _mm256_loadu_si256(units + 2);
        __m256i const d = _mm256_loadu_si256(units + 3);
        std::uint64_t const lineFeeds =
            matches32(a, b, lineFeed) | (matches32(c, d, lineFeed) << 32);
        std::uint64_t const returns =
            matches32(a, b, carriageReturn) | (matches32(c, d, carriageReturn) << 32);
        pushBlock(in, count, i, base, lineFeeds, returns, starts);
    }
    findPlain(in + i, count - i, base + i, starts);
}

// One bit per byte of 64 that equals `wanted`.
LUMVEX_LINE_STARTS_TARGET inline std::uint64_t bytes64(__m256i low, __m256i high, __m256i wanted) {
    // As in matches32, each 32-bit mask passes through std::uint32_t so the low half cannot
    // sign-extend into the high half.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted))) |
           (std::uint64_t{
                static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))}
            << 32);
}

LUMVEX_LINE_STARTS_TARGET void findBytesAvx2(const std::uint8_t* in, std::size_t count,
                                             std::size_t base, std::vector<std::size_t>& starts) {
    __m256i const lineFeed = _mm256_set1_epi8('\n');
    __m256i const carriageReturn = _mm256_set1_epi8('\r');
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        auto const* bytes = reinterpret_cast<const __m256i*>(in + i);
        __m256i const low = _mm256_loadu_si256(bytes);
        __m256i const high = _mm256_loadu_si256(bytes + 1);
        pushBlock(in, count, i, base, bytes64(low, high, lineFeed),
                  bytes64(low, high, carriageReturn), starts);
    }
    findPlain(in + i, count - i, base + i, starts);
}

#endif

std::vector<ByteLineStartScan> availableByteScans() {
    // SSE2 is appended whenever the build defines __SSE2__, with no run-time check, even under a
    // scalar cap. The order plain, SSE2, AVX2 is what makes back() the fastest.
    std::vector<ByteLineStartScan> scans{{"plain", findPlain<std::uint8_t>}};
#if defined(__SSE2__)
    scans.push_back({"sse2", findBytesSse2});
#endif
#if defined(LUMVEX_LINE_STARTS_AVX2)
    // The AVX2 scanners are compiled for AVX2 whatever the build's target, so they are listed only
    // when the level, itself capped by the processor, allows them.
    if (useKernels(KernelLevel::Avx2)) {
        scans.push_back({"avx2", findBytesAvx2});
    }
#endif
    return scans;
}

std::vector<LineStartScan> availableScans() {
    std::vector<LineStartScan> scans{{"plain", findPlain<char16_t>}};
#if defined(__SSE2__)
    scans.push_back({"sse2", findSse2});
#endif
#if defined(LUMVEX_LINE_STARTS_AVX2)
    if (useKernels(KernelLevel::Avx2)) {
        scans.push_back({"avx2", findAvx2});
    }
#endif
    return scans;
}

}  // namespace

std::span<const LineStartScan> lineStartScans() {
    // A function-local static, so the returned span stays valid and the list, with the kernel
    // level behind it, is fixed from the first call.
    static const std::vector<LineStartScan> scans = availableScans();
    return scans;
}

void findLineStarts(const char16_t* in, std::size_t count, std::size_t base,
                    std::vector<std::size_t>& starts) {
    // Chosen on the first call and reused; the list always has the plain entry first, so back()
    // never reads an empty vector.
    static const LineStartFinder fastest = lineStartScans().back().find;
    fastest(in, count, base, starts);
}

std::span<const ByteLineStartScan> byteLineStartScans() {
    static const std::vector<ByteLineStartScan> scans = availableByteScans();
    return scans;
}

void findLineStarts(const std::uint8_t* in, std::size_t count, std::size_t base,
                    std::vector<std::size_t>& starts) {
    static const ByteLineStartFinder fastest = byteLineStartScans().back().find;
    fastest(in, count, base, starts);
}

}  // namespace lumvex
