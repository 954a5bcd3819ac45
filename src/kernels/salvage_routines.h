#pragma once

// The routines the salvage sets (salvage_kernels.h) are made of, one namespace for each
// instruction set; salvage_kernels.cpp puts them together. Inside the kernels only.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/salvage_kernels.h"

#if defined(__SSE2__) || defined(_M_X64)
#define LUMVEX_SALVAGE_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_SALVAGE_AVX2 1
#endif

namespace lumvex {

// The classes of the bytes of one chunk, one bit per byte position, from which the
// plain and the SSE2 routines split the lanes' masks.
struct ChunkByteBits {
    std::uint64_t inRun = 0;         // byteRun's set
    std::uint64_t lower = 0;         // a..z
    std::uint64_t zero = 0;          // the byte is 0
    std::uint64_t otherPage = 0;     // `isOtherPageHighByte`
    std::uint64_t latin1Letter = 0;  // a letter of U+0000..U+00FF as a low byte
};

// Bits 0, 2, 4, … of `bits` as bits 0, 1, 2, …
inline std::uint64_t evenBits(std::uint64_t bits) {
    bits &= 0x5555555555555555;
    bits = (bits | (bits >> 1)) & 0x3333333333333333;
    bits = (bits | (bits >> 2)) & 0x0F0F0F0F0F0F0F0F;
    bits = (bits | (bits >> 4)) & 0x00FF00FF00FF00FF;
    bits = (bits | (bits >> 8)) & 0x0000FFFF0000FFFF;
    return (bits | (bits >> 16)) & 0x00000000FFFFFFFF;
}

// The lanes' masks of the chunk at `p` from the classes of its bytes. Units of
// U+0000..U+00FF, the bulk of 16-bit text, come from the classes of their low bytes.
inline void splitChunk(const ChunkByteBits& bits, const std::uint8_t* p, ChunkMasks& masks) {
    masks.byteRun = bits.inRun;
    masks.byteWord = bits.lower;
    std::uint64_t const nextZero = p[kSalvageChunk] == 0 ? std::uint64_t{1} << 63 : 0;
    std::uint64_t const latin1 = (bits.zero >> 1) | nextZero;
    std::uint64_t const unitRun = latin1 & ~bits.zero;
    std::uint64_t const unitWord = latin1 & bits.latin1Letter;
    masks.evenRun = evenBits(unitRun);
    masks.evenWord = evenBits(unitWord);
    masks.oddRun = evenBits(unitRun >> 1);
    masks.oddWord = evenBits(unitWord >> 1);
    std::uint64_t const otherPage =
        (bits.otherPage >> 1) |
        (isOtherPageHighByte(p[kSalvageChunk]) ? std::uint64_t{1} << 63 : 0);
    masks.evenOther = evenBits(otherPage);
    masks.oddOther = evenBits(otherPage >> 1);
}

// Copies whole steps of `kSalvageStep` units of `kWidth` bytes from `in` to `out` as long
// as `isPlainStep` finds nothing in a step that the line writer has to decide on.
template <int kWidth, typename IsPlainStep>
std::size_t copyPlainSteps(const std::uint8_t* in, std::size_t count, char16_t* out,
                           IsPlainStep isPlainStep) {
    std::size_t done = 0;
    while (count - done >= kSalvageStep && isPlainStep(in + done * kWidth)) {
        char16_t* to = out + done;
        if constexpr (kWidth == 1) {
            for (std::size_t i = 0; i < kSalvageStep; ++i) {
                to[i] = in[done + i];
            }
        } else if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to, in + 2 * done, 2 * kSalvageStep);
        } else {
            for (std::size_t i = 0; i < kSalvageStep; ++i) {
                to[i] = static_cast<char16_t>(in[2 * (done + i)] | (in[2 * (done + i) + 1] << 8));
            }
        }
        done += kSalvageStep;
    }
    return done;
}

// "PK" and 1 2, 3 4 or 5 6.
inline bool isZipSignature(const std::uint8_t* q) {
    return q[0] == 'P' && q[1] == 'K' && q[2] < 7 && (q[2] & 1) == 1 && q[3] == q[2] + 1;
}

namespace plain {
void chunkMasks(const std::uint8_t* p, ChunkMasks& masks);
void maybeLetters(const std::uint8_t* p, std::uint64_t& lower, std::uint64_t& unit);
bool unitsInTextRanges(const std::uint8_t* p);
std::size_t copyPlainBytes(const std::uint8_t* in, std::size_t count, char16_t* out);
std::size_t copyPlainUnits(const std::uint8_t* in, std::size_t count, char16_t* out);
const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end);
}  // namespace plain

#ifdef LUMVEX_SALVAGE_SSE2
namespace sse2 {
void chunkMasks(const std::uint8_t* p, ChunkMasks& masks);
std::size_t copyPlainBytes(const std::uint8_t* in, std::size_t count, char16_t* out);
std::size_t copyPlainUnits(const std::uint8_t* in, std::size_t count, char16_t* out);
const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end);
}  // namespace sse2
#endif

#ifdef LUMVEX_SALVAGE_AVX2
namespace avx2 {
void chunkMasks(const std::uint8_t* p, ChunkMasks& masks);
void maybeLetters(const std::uint8_t* p, std::uint64_t& lower, std::uint64_t& unit);
bool unitsInTextRanges(const std::uint8_t* p);
bool textChunk(const std::uint8_t* p, std::uint32_t& lowOnOtherPage);
std::size_t cleanUnits(const std::uint8_t* in, std::size_t count, char16_t* out, std::size_t room,
                       bool& plainBefore);
const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end);
}  // namespace avx2
#endif

}  // namespace lumvex
