/*
 * Builds the AVX2 kernel set when LUMVEX_AVX2_KERNELS is defined; otherwise avx2Kernels just
 * returns nullptr. Latin1Widening turns 32 bytes into UTF-16 units, each byte becoming its own
 * unit except 0x80..0x9F, whose low and high unit bytes come from two 32-entry copies of the
 * table. kAvx2 bundles toUtf16, toAnsi and toUtf8 under the name "avx2".
 */
#include "kernels/avx2_compaction.h"
#include "kernels/processor.h"

#ifdef LUMVEX_AVX2_KERNELS

#include <cstring>

#include "kernels/code_page_shape.h"

namespace lumvex::avx2 {
namespace {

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
        // Maps 0x80..0x9F to 0..31 (0x85 gives 5), so one unsigned min against 31 marks exactly
        // those bytes.
        __m256i const index = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i const isControl =
            _mm256_cmpeq_epi8(_mm256_min_epu8(index, _mm256_set1_epi8(31)), index);
        // Bit 4 of the index, moved to the bit blendv reads, picks 0x90..0x9F.
        __m256i const upper = _mm256_slli_epi16(index, 3);
        __m256i lowBytes = lookup32(low, index, upper);
        __m256i highBytes = lookup32(high, index, upper);
        // Every other byte is its own unit: low byte v, high byte cleared next.
        lowBytes = _mm256_blendv_epi8(v, lowBytes, isControl);
        highBytes = _mm256_and_si256(highBytes, isControl);
        __m256i const unitsA = _mm256_unpacklo_epi8(lowBytes, highBytes);  // bytes 0..7, 16..23
        __m256i const unitsB = _mm256_unpackhi_epi8(lowBytes, highBytes);  // bytes 8..15, 24..31
        // Unpacks work per 128-bit lane, so recombining lanes puts the units of bytes 0..15 in
        // first and 16..31 in second.
        first = _mm256_permute2x128_si256(unitsA, unitsB, 0x20);
        second = _mm256_permute2x128_si256(unitsA, unitsB, 0x31);
    }

  private:
    alignas(16) std::uint8_t low[32];
    alignas(16) std::uint8_t high[32];
};

#define LUMVEX_BLOCK_TARGET LUMVEX_AVX2
#include "kernels/block_loops.h"
#undef LUMVEX_BLOCK_TARGET

constexpr TextKernels kAvx2{"avx2", toUtf16, toAnsi, toUtf8};

}  // namespace
}  // namespace lumvex::avx2

namespace lumvex {

const TextKernels* avx2Kernels() {
    // Returns the set only when useKernels permits the AVX2 level.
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
