/*
 * Builds the SalvageKernels tables of byte-scanning routines and picks one. The plain routines
 * test bytes through a 256-entry flag table made at compile time; the SSE2 and AVX2 tables reuse
 * plain or SSE2 routines where they have none of their own. bestSalvageKernels takes the AVX2
 * table when compiled and allowed by the kernel level, else the SSE2 table when compiled, else the
 * plain one.
 */
#include "kernels/salvage_kernels.h"

#include <array>

#include "kernels/processor.h"
#include "kernels/salvage_routines.h"

namespace lumvex {
namespace {

// byteRun's set: see `ChunkMasks`.
constexpr bool inByteRun(std::uint8_t byte) {
    return byte == 0x09 || byte == 0x0A || byte == 0x0D || (byte >= 0x20 && byte <= 0x7E) ||
           byte == 0x80 || byte == 0x84 || byte == 0x85 || (byte >= 0x91 && byte <= 0x97) ||
           (byte >= 0xA0 && byte <= 0xFE);
}

// A letter of U+0000..U+00FF.
constexpr bool isLatin1Letter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == 0xAA ||
           byte == 0xB5 || byte == 0xBA || (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7);
}

// One bit per test, so one table entry answers all five tests for a byte in a single lookup.
enum ByteFlag : std::uint8_t {
    kInRun = 1,
    kLower = 2,
    kZero = 4,
    kOtherPage = 8,
    kLatin1Letter = 16,
};

constexpr std::array<std::uint8_t, 256> makeByteFlags() {
    std::array<std::uint8_t, 256> flags{};
    for (int value = 0; value < 256; ++value) {
        auto const byte = static_cast<std::uint8_t>(value);
        flags[value] = static_cast<std::uint8_t>(
            (inByteRun(byte) ? kInRun : 0) | (byte >= 'a' && byte <= 'z' ? kLower : 0) |
            (byte == 0 ? kZero : 0) | (isOtherPageHighByte(byte) ? kOtherPage : 0) |
            (isLatin1Letter(byte) ? kLatin1Letter : 0));
    }
    return flags;
}

constexpr auto kByteFlags = makeByteFlags();

}  // namespace

namespace plain {

void chunkMasks(const std::uint8_t* p, ChunkMasks& masks) {
    ChunkByteBits bits;
    for (std::size_t i = 0; i < kSalvageChunk; ++i) {
        unsigned const flags = kByteFlags[p[i]];
        // Bit i of each mask is byte p[i]; the shift is on a 64-bit value, so kSalvageChunk cannot
        // exceed 64.
        bits.inRun |= std::uint64_t((flags & kInRun) != 0) << i;
        bits.lower |= std::uint64_t((flags & kLower) != 0) << i;
        bits.zero |= std::uint64_t((flags & kZero) != 0) << i;
        bits.otherPage |= std::uint64_t((flags & kOtherPage) != 0) << i;
        bits.latin1Letter |= std::uint64_t((flags & kLatin1Letter) != 0) << i;
    }
    splitChunk(bits, p, masks);
}

void maybeLetters(const std::uint8_t* p, std::uint64_t& lower, std::uint64_t& unit) {
    lower = unit = 0;
    for (std::size_t j = 0; j < kSalvageChunk; ++j) {
        lower |= std::uint64_t(p[j] >= 'a' && p[j] <= 'z') << j;
        // Reads up to p[kSalvageChunk], one byte past the chunk, so p needs kSalvageChunk + 1
        // readable bytes. p[j] and p[j + 1] form a little-endian unit: bit j is set when its high
        // byte is zero and low byte at least 'A', or the high byte passes isOtherPageHighByte.
        bool const maybe = (p[j + 1] == 0 && p[j] >= 'A') || isOtherPageHighByte(p[j + 1]);
        unit |= std::uint64_t(maybe) << j;
    }
}

bool unitsInTextRanges(const std::uint8_t* p) {
    for (std::size_t i = 0; i < kSalvageChunk; i += 2) {
        // Bytes pair up little-endian, so the chunk is kSalvageChunk / 2 units; the first out of
        // range returns false.
        if (!inTextRanges(static_cast<char16_t>(p[i] | (p[i + 1] << 8)))) {
            return false;
        }
    }
    return true;
}

std::size_t copyPlainBytes(const std::uint8_t* in, std::size_t count, char16_t* out) {
    return copyPlainSteps<1>(in, count, out, [](const std::uint8_t* bytes) {
        // The lambda tests one step of kSalvageStep bytes: true only if each is in 0x20..0x7E.
        for (std::size_t i = 0; i < kSalvageStep; ++i) {
            if (bytes[i] < 0x20 || bytes[i] >= 0x7F) {
                return false;
            }
        }
        return true;
    });
}

std::size_t copyPlainUnits(const std::uint8_t* in, std::size_t count, char16_t* out) {
    return copyPlainSteps<2>(in, count, out, [](const std::uint8_t* bytes) {
        for (std::size_t i = 0; i < kSalvageStep; ++i) {
            // Here a step is kSalvageStep little-endian units, 2 * kSalvageStep bytes; any unit
            // isSoftUnit accepts makes it false.
            if (isSoftUnit(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)))) {
                return false;
            }
        }
        return true;
    });
}

const std::uint8_t* findZipSignature(const std::uint8_t* p, const std::uint8_t* end) {
    if (end - p < 4) {
        return end;
    }
    // The last start tested is end - 4, so each test has four bytes; fewer than four bytes or no
    // match return end.
    for (const std::uint8_t* const last = end - 4; p <= last; ++p) {
        if (isZipSignature(p)) {
            return p;
        }
    }
    return end;
}

}  // namespace plain

namespace {

// Null in the slots where the AVX2 table has avx2::textChunk and avx2::cleanUnits.
constexpr SalvageKernels kPlain{
    "plain",
    plain::chunkMasks,
    plain::maybeLetters,
    plain::unitsInTextRanges,
    nullptr,
    plain::copyPlainBytes,
    plain::copyPlainUnits,
    nullptr,
    plain::findZipSignature,
};

#ifdef LUMVEX_SALVAGE_SSE2
constexpr SalvageKernels kSse2{
    "sse2",
    sse2::chunkMasks,
    plain::maybeLetters,
    plain::unitsInTextRanges,
    nullptr,
    sse2::copyPlainBytes,
    sse2::copyPlainUnits,
    nullptr,
    sse2::findZipSignature,
};
#endif

#ifdef LUMVEX_SALVAGE_AVX2
// The line writer's plain steps stay SSE2's: 16 bytes or units are one or two loads there.
constexpr SalvageKernels kAvx2{
    "avx2",
    avx2::chunkMasks,
    avx2::maybeLetters,
    avx2::unitsInTextRanges,
    avx2::textChunk,
    sse2::copyPlainBytes,
    sse2::copyPlainUnits,
    avx2::cleanUnits,
    avx2::findZipSignature,
};
#endif

}  // namespace

const SalvageKernels& plainSalvageKernels() {
    return kPlain;
}

const SalvageKernels* sse2SalvageKernels() {
#ifdef LUMVEX_SALVAGE_SSE2
    return &kSse2;
#else
    return nullptr;
#endif
}

const SalvageKernels* avx2SalvageKernels() {
#ifdef LUMVEX_SALVAGE_AVX2
    // SSE2 is a build-time choice only; the AVX2 table also needs the run-time level, which
    // LUMVEX_KERNELS can lower.
    return useKernels(KernelLevel::Avx2) ? &kAvx2 : nullptr;
#else
    return nullptr;
#endif
}

const SalvageKernels& bestSalvageKernels() {
    // A static reference, so the choice, and the kernel level behind it, are fixed at the first
    // call.
    static const SalvageKernels& best = avx2SalvageKernels()   ? *avx2SalvageKernels()
                                        : sse2SalvageKernels() ? *sse2SalvageKernels()
                                                               : kPlain;
    return best;
}

}  // namespace lumvex
