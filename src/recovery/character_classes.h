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
// row, prose nearly always does. The salvage kernels (kernels/salvage_kernels.h) test the
// same sets with vector compares.
const std::array<std::uint8_t, 256>& byteClasses();

// All 65536 UTF-16 units: letters, digits, marks, punctuation, symbols and spaces of
// the Latin, Greek, Cyrillic, Armenian, Hebrew and Arabic scripts, plus tab, CR and LF;
// the other C0 and the C1 controls are soft. Built once, on first use.
const std::array<std::uint8_t, 65536>& unitClasses();

}  // namespace lumvex::recovery
