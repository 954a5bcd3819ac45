#pragma once

#include <array>
#include <cstdint>

namespace lumvex::recovery {

// What a byte (8-bit text) or a 16-bit unit (16-bit text) is to the run finder, as bits.
enum CharacterClass : std::uint8_t {
    kReadable = 1,     // may stand in a run and counts towards its length
    kLetter = 2,       // a letter or combining mark of a script we read
    kSpace = 4,        // space, tab or line break: readable, but not a visible character
    kSoft = 8,         // a control inside a run: keeps the run going, written as a space
    kWordLetter = 64,  // may be part of the word that proves a run is text
    kInRun = 128,      // readable or soft: the run goes on
};

// Windows-1252 bytes: printable ASCII, tab, CR, LF, 0xA0..0xFE and of 0x80..0x9F the
// euro sign, the quotes, dashes, the bullet and the ellipsis. Left out are the rest of
// 0x80..0x9F, rare in text and common in binary data, and 0xFF (ÿ), which fills unused
// table entries. Words are lowercase ASCII: random bytes rarely give four of them in a
// row, prose nearly always does.
const std::array<std::uint8_t, 256>& byteClasses();

// For 64 bytes at `p`: bit i of `inRun` and `word` are the `kInRun` and `kWordLetter`
// bits of byte i's class, found with vector compares where the processor has them.
struct ChunkBits {
    std::uint64_t inRun = 0;
    std::uint64_t word = 0;
};
ChunkBits byteChunkBits(const std::uint8_t* p);

// All 65536 UTF-16 units: letters, digits, marks, punctuation, symbols and spaces of
// the Latin, Greek, Cyrillic, Armenian, Hebrew and Arabic scripts, plus tab, CR and LF;
// the other C0 and the C1 controls are soft. Built once, on first use.
const std::array<std::uint8_t, 65536>& unitClasses();

// Whether `unit` lies where 16-bit text mostly does: U+0001..U+036F, Greek and Cyrillic
// U+0384..U+052F but for its three unassigned units, U+1E00..U+1FBC, U+2000..U+205F and
// U+20A0..U+20C0. Each such unit may stand in a run.
bool inTextRanges(char16_t unit);

// Whether all 32 little-endian units at `p` (64 bytes) are `inTextRanges`, by vector
// compares where the processor has AVX2.
bool unitsInTextRanges(const std::uint8_t* p);

}  // namespace lumvex::recovery
