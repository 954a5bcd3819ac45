#include "kernels/avx2_compaction.h"
#include "kernels/processor.h"

#ifdef LUMVEX_AVX2_KERNELS

#include <cstring>

#include "kernels/code_page_shape.h"

namespace lumvex::avx2 {
namespace {

constexpr std::uint32_t kAllKept = 0xFFFFFFFFu;

// ---- ANSI: the kept bytes themselves ----

LUMVEX_AVX2 std::size_t toAnsi(const std::uint8_t* in, std::size_t count, bool readableOnly,
                               std::uint8_t* out) {
    if (!readableOnly) {
        if (count != 0) {  // an empty input may come without a buffer
            std::memcpy(out, in, count);
        }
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

class Latin1Widening {
  public:
    explicit Latin1Widening(const AnsiTable& table) {
        for (int i = 0; i < 32; ++i) {
            low[i] = static_cast<std::uint8_t>(table[0x80 + i] & 0xFF);
            high[i] = static_cast<std::uint8_t>(table[0x80 + i] >> 8);
        }
    }

    // The units of 32 bytes: the first 16 in `first`, the next 16 in `second`.
    LUMVEX_AVX2 void operator()(__m256i v, __m256i& first, __m256i& second) const {
        __m256i const index = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i const isControl =
            _mm256_cmpeq_epi8(_mm256_min_epu8(index, _mm256_set1_epi8(31)), index);
        // Bit 4 of the index, moved to the bit blendv reads, picks 0x90..0x9F.
        __m256i const upper = _mm256_slli_epi16(index, 3);
        __m256i lowBytes = lookup32(low, index, upper);
        __m256i highBytes = lookup32(high, index, upper);
        lowBytes = _mm256_blendv_epi8(v, lowBytes, isControl);
        highBytes = _mm256_and_si256(highBytes, isControl);
        __m256i const unitsA = _mm256_unpacklo_epi8(lowBytes, highBytes);  // bytes 0..7, 16..23
        __m256i const unitsB = _mm256_unpackhi_epi8(lowBytes, highBytes);  // bytes 8..15, 24..31
        first = _mm256_permute2x128_si256(unitsA, unitsB, 0x20);
        second = _mm256_permute2x128_si256(unitsA, unitsB, 0x31);
    }

  private:
    alignas(16) std::uint8_t low[32];
    alignas(16) std::uint8_t high[32];
};

LUMVEX_AVX2 std::size_t widenLatin1(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                    const AnsiTable& table, char16_t* out, std::size_t& done) {
    Latin1Widening const widen(table);
    std::size_t written = 0;
    std::size_t i = 0;
    __m256i first;
    __m256i second;
    for (; i + 32 <= count; i += 32) {
        __m256i const v = load32(in + i);
        widen(v, first, second);
        std::uint32_t const mask = readableOnly ? keepMask(v) : kAllKept;
        written += compactUnits(first, second, mask, out + written);
    }
    done = i;
    return written;
}

// Other code pages: runs of ASCII widen in registers where the table keeps ASCII, the
// rest goes through the table one byte at a time.
LUMVEX_AVX2 std::size_t widenThroughTable(const std::uint8_t* in, std::size_t count,
                                          bool readableOnly, const AnsiTable& table, char16_t* out,
                                          std::size_t& done) {
    bool const asciiIdentity = isAsciiIdentity(table);
    // Unit and keep flag in one entry, as in the portable loop.
    std::uint32_t entries[256];
    for (int byte = 0; byte < 256; ++byte) {
        bool const kept = !readableOnly || isReadableByte(static_cast<std::uint8_t>(byte));
        entries[byte] = table[byte] | (std::uint32_t{kept} << 16);
    }
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i const v = load32(in + i);
        if (asciiIdentity && _mm256_movemask_epi8(v) == 0) {
            std::uint32_t const mask = readableOnly ? keepMask(v) : kAllKept;
            __m256i const first = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
            __m256i const second = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
            written += compactUnits(first, second, mask, out + written);
            continue;
        }
        // Unrolled: the loop is short and its counter would cost as much as the work.
#pragma GCC unroll 32
        for (int k = 0; k < 32; ++k) {
            std::uint32_t const entry = entries[in[i + k]];
            out[written] = static_cast<char16_t>(entry);
            written += entry >> 16;
        }
    }
    done = i;
    return written;
}

LUMVEX_AVX2 std::size_t toUtf16(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                const AnsiTable& table, char16_t* out) {
    std::size_t done = 0;
    std::size_t const written = isLatin1OutsideHighControls(table)
                                    ? widenLatin1(in, count, readableOnly, table, out, done)
                                    : widenThroughTable(in, count, readableOnly, table, out, done);
    return written +
           portableKernels().toUtf16(in + done, count - done, readableOnly, table, out + written);
}

constexpr TextKernels kAvx2{"avx2", toUtf16, toAnsi, toUtf8};

}  // namespace
}  // namespace lumvex::avx2

namespace lumvex {

const TextKernels* avx2Kernels() {
    return useKernels(KernelLevel::Avx2) ? &avx2::kAvx2 : nullptr;
}

}  // namespace lumvex

#else

#include "kernels/text_kernels.h"

namespace lumvex {

const TextKernels* avx2Kernels() {
    return nullptr;
}

}  // namespace lumvex

#endif
