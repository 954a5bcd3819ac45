#include "kernels/avx2_compaction.h"
#include "kernels/code_page_shape.h"

#ifdef LUMVEX_AVX2_KERNELS

#include <cstring>

namespace lumvex::avx2 {
namespace {

// The UTF-8 of a Latin-1 byte: itself below 0x80, else two bytes.
bool isLatin1Sequence(const Utf8Table& table, int byte) {
    auto const& bytes = table.bytes[byte];
    if (byte < 0x80) {
        return table.length[byte] == 1 && bytes[0] == static_cast<char>(byte);
    }
    return table.length[byte] == 2 && bytes[0] == static_cast<char>(0xC0 | (byte >> 6)) &&
           bytes[1] == static_cast<char>(0x80 | (byte & 0x3F));
}

// Code pages that equal Latin-1 but for 0x80..0x9F (Windows-1252 among them) encode in
// registers, with those 32 bytes looked up.
bool isLatin1OutsideHighControls(const Utf8Table& table) {
    for (int byte = 0; byte < 256; ++byte) {
        if ((byte < 0x80 || byte > 0x9F) && !isLatin1Sequence(table, byte)) {
            return false;
        }
    }
    return true;
}

// For four 4-byte slots whose used lengths (0..3) are packed two bits each into an
// index: the pshufb pattern that moves their used bytes to the front, and their number.
struct SlotPatterns {
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> shuffle;
    std::array<std::uint8_t, 256> total;
};

constexpr SlotPatterns makeSlotPatterns() {
    SlotPatterns patterns{};
    for (int index = 0; index < 256; ++index) {
        int used = 0;
        for (int slot = 0; slot < 4; ++slot) {
            int const length = (index >> (2 * slot)) & 3;
            for (int k = 0; k < length; ++k) {
                patterns.shuffle[index][used++] = static_cast<std::uint8_t>(4 * slot + k);
            }
        }
        for (int rest = used; rest < 16; ++rest) {
            patterns.shuffle[index][rest] = 0x80;
        }
        patterns.total[index] = static_cast<std::uint8_t>(used);
    }
    return patterns;
}

constexpr SlotPatterns kSlotPatterns = makeSlotPatterns();

// Each byte as a 4-byte slot [lead, second, third, length], computed for 32 bytes at once.
class Latin1Encoding {
  public:
    explicit Latin1Encoding(const Utf8Table& table) {
        for (int i = 0; i < 32; ++i) {
            for (int k = 0; k < 3; ++k) {
                sequence[k][i] = static_cast<std::uint8_t>(table.bytes[0x80 + i][k]);
            }
            length[i] = table.length[0x80 + i];
        }
    }

    // The slots of 32 bytes in order, 8 per vector; `keep` is 0xFF for each kept byte.
    // Returns the slot pattern indices of the eight groups of four, one per byte.
    LUMVEX_AVX2 std::uint64_t operator()(__m256i v, __m256i keep, __m256i (&slots)[4]) const {
        __m256i const index = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i const isControl =
            _mm256_cmpeq_epi8(_mm256_min_epu8(index, _mm256_set1_epi8(31)), index);
        // Bit 4 of the index, moved to the bit blendv reads, picks 0x90..0x9F.
        __m256i const upper = _mm256_slli_epi16(index, 3);

        // Latin-1: 0xC2 or 0xC3, then 0x80 | the low six bits; ASCII stays itself.
        __m256i const isHigh = _mm256_cmpgt_epi8(_mm256_setzero_si256(), v);
        __m256i const latinLead =
            _mm256_or_si256(_mm256_set1_epi8(static_cast<char>(0xC0)),
                            _mm256_and_si256(_mm256_srli_epi16(v, 6), _mm256_set1_epi8(3)));
        __m256i const latinSecond = _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi8(0x3F)),
                                                    _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i const latinLength = _mm256_sub_epi8(_mm256_set1_epi8(1), isHigh);

        __m256i const lead = _mm256_blendv_epi8(_mm256_blendv_epi8(v, latinLead, isHigh),
                                                lookup32(sequence[0], index, upper), isControl);
        __m256i const second =
            _mm256_blendv_epi8(latinSecond, lookup32(sequence[1], index, upper), isControl);
        // Past the length, a slot's bytes are never written out.
        __m256i const third = lookup32(sequence[2], index, upper);
        __m256i const used = _mm256_and_si256(
            _mm256_blendv_epi8(latinLength, lookup32(length, index, upper), isControl), keep);

        __m256i const pairsA = _mm256_unpacklo_epi8(lead, second);
        __m256i const pairsB = _mm256_unpackhi_epi8(lead, second);
        __m256i const restA = _mm256_unpacklo_epi8(third, used);
        __m256i const restB = _mm256_unpackhi_epi8(third, used);
        __m256i const s0 = _mm256_unpacklo_epi16(pairsA, restA);  // bytes 0..3, 16..19
        __m256i const s1 = _mm256_unpackhi_epi16(pairsA, restA);  // bytes 4..7, 20..23
        __m256i const s2 = _mm256_unpacklo_epi16(pairsB, restB);  // bytes 8..11, 24..27
        __m256i const s3 = _mm256_unpackhi_epi16(pairsB, restB);  // bytes 12..15, 28..31
        slots[0] = _mm256_permute2x128_si256(s0, s1, 0x20);
        slots[1] = _mm256_permute2x128_si256(s2, s3, 0x20);
        slots[2] = _mm256_permute2x128_si256(s0, s1, 0x31);
        slots[3] = _mm256_permute2x128_si256(s2, s3, 0x31);

        // l0 + 4 l1 + 16 l2 + 64 l3 for each four bytes, moved to the low bytes of a lane.
        __m256i const pairs = _mm256_maddubs_epi16(used, _mm256_set1_epi16(0x0401));
        __m256i const quads = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00100001));
        __m256i const indices = _mm256_shuffle_epi8(
            quads, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                    0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        auto const low = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(indices));
        auto const high =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(indices, 1)));
        return low | (std::uint64_t{high} << 32);
    }

  private:
    alignas(16) std::uint8_t sequence[3][32];
    alignas(16) std::uint8_t length[32];
};

// Writes the used bytes of four slots; stores 16 bytes.
LUMVEX_AVX2 inline std::size_t writeSlots(__m128i slots, std::uint64_t index, std::uint8_t* out) {
    __m128i const pattern =
        _mm_load_si128(reinterpret_cast<const __m128i*>(&kSlotPatterns.shuffle[index]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(slots, pattern));
    return kSlotPatterns.total[index];
}

// Eight slots, the group of four in the low lane first.
LUMVEX_AVX2 inline std::size_t writeSlotPair(__m256i slots, std::uint64_t indices,
                                             std::uint8_t* out) {
    std::size_t const first = writeSlots(_mm256_castsi256_si128(slots), indices & 0xFF, out);
    return first +
           writeSlots(_mm256_extracti128_si256(slots, 1), (indices >> 8) & 0xFF, out + first);
}

// Up to 3 bytes per input byte, but each group of four input bytes stores 16: the last
// store of a block can reach 4 bytes past the block's share, so the callers keep two
// input bytes (6 bytes of room) in reserve after each block.
constexpr std::size_t kBlockReserve = 2;

LUMVEX_AVX2 std::size_t encodeLatin1(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                     const Utf8Table& table, std::uint8_t* out, std::size_t& done) {
    Latin1Encoding const encode(table);
    std::size_t written = 0;
    std::size_t i = 0;
    __m256i slots[4];
    for (; i + 32 + kBlockReserve <= count; i += 32) {
        __m256i const v = load32(in + i);
        __m256i const keep = readableOnly ? keptBytes(v) : _mm256_set1_epi8(-1);
        if (_mm256_movemask_epi8(v) == 0) {
            written += compactBytes(v, static_cast<std::uint32_t>(_mm256_movemask_epi8(keep)),
                                    out + written);
            continue;
        }
        std::uint64_t const indices = encode(v, keep, slots);
        written += writeSlotPair(slots[0], indices, out + written);
        written += writeSlotPair(slots[1], indices >> 16, out + written);
        written += writeSlotPair(slots[2], indices >> 32, out + written);
        written += writeSlotPair(slots[3], indices >> 48, out + written);
    }
    done = i;
    return written;
}

#define LUMVEX_BLOCK_TARGET LUMVEX_AVX2
#include "kernels/block_utf8_loop.h"
#undef LUMVEX_BLOCK_TARGET

}  // namespace

LUMVEX_AVX2 std::size_t toUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                               const Utf8Table& table, char* out) {
    auto* const bytesOut = reinterpret_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    std::size_t const written =
        isLatin1OutsideHighControls(table)
            ? encodeLatin1(in, count, readableOnly, table, bytesOut, done)
            : encodeThroughTable(in, count, readableOnly, table, bytesOut, done);
    return written +
           portableKernels().toUtf8(in + done, count - done, readableOnly, table, out + written);
}

}  // namespace lumvex::avx2

#endif
