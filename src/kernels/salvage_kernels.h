#pragma once

#include <cstddef>
#include <cstdint>

namespace lumvex {

// The salvage's passes over raw bytes: the run finder's classification of 64-byte chunks,
// the line writer's steps of 16 units and the search for zip records. Every set gives the
// same answers; the wider ones take more bytes a step. The character sets they test are
// the run finder's (recovery/character_classes.h), whose tests hold the two together.

constexpr std::size_t kSalvageChunk = 64;  // bytes classified at once, one bit each
constexpr std::size_t kSalvageStep = 16;   // units the line writer looks at at once

// High bytes of the units above U+00FF that a 16-bit run may hold: U+0100..U+06FF and
// U+1E00..U+22FF.
constexpr bool isOtherPageHighByte(std::uint8_t byte) {
    return (byte >= 0x01 && byte <= 0x06) || (byte >= 0x1E && byte <= 0x22);
}

// Whether `unit` lies where 16-bit text mostly does: U+0001..U+036F, Greek and Cyrillic
// U+0384..U+052F but for its three unassigned units, U+1E00..U+1FBC, U+2000..U+205F and
// U+20A0..U+20C0. Each such unit may stand in a run.
constexpr bool inTextRanges(char16_t unit) {
    unsigned const u = unit;
    return (u >= 0x0001 && u <= 0x036F) ||
           (u >= 0x0384 && u <= 0x052F && u != 0x038B && u != 0x038D && u != 0x03A2) ||
           (u >= 0x1E00 && u <= 0x1FBC) || (u >= 0x2000 && u <= 0x205F) ||
           (u >= 0x20A0 && u <= 0x20C0);
}

// A control the line writer turns into a space or a line break: C0 but tab (CR and LF
// among them), C1, U+200B..U+200F and U+2028..U+202E.
constexpr bool isSoftUnit(char16_t unit) {
    return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F) ||
           (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x2028 && unit <= 0x202E);
}

// The bits of one chunk for the run finder's three lanes: bit i is the i-th byte (8-bit
// lane) or the i-th unit (16-bit lanes, at even and at odd offsets) of the chunk.
//   byteRun: tab, LF, CR, 0x20..0x7E, 0x80, 0x84, 0x85, 0x91..0x97, 0xA0..0xFE
//   byteWord: a..z
//   evenRun, oddRun: units of U+0001..U+00FF
//   evenWord, oddWord: letters of U+0041..U+00FF (A..Z, a..z, ª, µ, º, À..ÿ but × and ÷)
//   evenOther, oddOther: units whose high byte `isOtherPageHighByte`; they are in none of
//   the others, the run finder looks them up.
struct ChunkMasks {
    std::uint64_t byteRun = 0, byteWord = 0;
    std::uint64_t evenRun = 0, evenWord = 0, evenOther = 0;
    std::uint64_t oddRun = 0, oddWord = 0, oddOther = 0;
};

struct SalvageKernels {
    const char* name;
    // The masks of the `kSalvageChunk` bytes at `p`. Reads the byte after them, the high
    // byte of the last unit.
    void (*chunkMasks)(const std::uint8_t* p, ChunkMasks& masks);
    // Bit j of `lower` when byte j of the chunk at `p` is a lowercase ASCII letter; of
    // `unit` when the unit that starts at byte j may be a letter: its high byte is 0 and its
    // low byte 'A' or above, or its high byte `isOtherPageHighByte`. Reads the byte after.
    void (*maybeLetters)(const std::uint8_t* p, std::uint64_t& lower, std::uint64_t& unit);
    // Whether all 32 little-endian units at `p` (one chunk) are `inTextRanges`.
    bool (*unitsInTextRanges)(const std::uint8_t* p);
    // The same, and in `lowOnOtherPage` bit k when unit k's low byte `isOtherPageHighByte`.
    // Only where one vector test tells both at once (AVX2); nullptr elsewhere, where the
    // run finder follows 16-bit text chunk by chunk instead.
    bool (*textChunk)(const std::uint8_t* p, std::uint32_t& lowOnOtherPage);
    // Copies whole steps of `kSalvageStep` bytes from `in` to `out`, one unit each, as long
    // as a step holds only 0x20..0x7E; returns how many it copied (at most `count`).
    std::size_t (*copyPlainBytes)(const std::uint8_t* in, std::size_t count, char16_t* out);
    // The same for little-endian units, as long as a step holds no `isSoftUnit`. A unit
    // above U+7FFF, which no run holds, may end the copy early.
    std::size_t (*copyPlainUnits)(const std::uint8_t* in, std::size_t count, char16_t* out);
    // Whole steps of the `count` little-endian units at `in` to `out` (room for `room`),
    // each `isSoftUnit` as a space and CR and LF as LF, as long as the controls in them
    // stand alone: no two side by side, and none first unless `plainBefore` (the unit
    // before was no control). Returns how many units it took and leaves in `plainBefore`
    // whether the last of them is no control. Only with AVX2; nullptr elsewhere.
    std::size_t (*cleanUnits)(const std::uint8_t* in, std::size_t count, char16_t* out,
                              std::size_t room, bool& plainBefore);
    // The first place from `p` on where four bytes are a zip record's signature ("PK" and
    // 1 2, 3 4 or 5 6), or `end` when there is none; looks only at places with four bytes left.
    const std::uint8_t* (*findZipSignature)(const std::uint8_t* p, const std::uint8_t* end);
};

// Plain C++, built and tested everywhere.
const SalvageKernels& plainSalvageKernels();
// SSE2, or nullptr where the compiler does not target it (every x86-64 processor has it).
const SalvageKernels* sse2SalvageKernels();
// AVX2, or nullptr where the processor or the compiler lacks it.
const SalvageKernels* avx2SalvageKernels();
// The fastest set this processor runs.
const SalvageKernels& bestSalvageKernels();

}  // namespace lumvex
