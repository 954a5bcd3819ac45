/*
 * Builds the two lookup tables the run finder consults for each byte or 16-bit unit, every entry a
 * set of CharacterClass bits. A table starts all zero, so anything never marked, 0x00 among them,
 * ends a run. mark then writes ranges in an order where later calls overwrite earlier ones, and
 * markRunBits adds kInRun last. Each accessor builds its table once and returns the same one after
 * that.
 */
#include "recovery/character_classes.h"

#include <initializer_list>
#include <utility>

namespace lumvex::recovery {
namespace {

using Range = std::pair<char32_t, char32_t>;  // both ends included

// Must follow every mark call: mark assigns rather than adds, so a range marked afterwards would
// lose kInRun.
template <std::size_t N>
void markRunBits(std::array<std::uint8_t, N>& table) {
    for (auto& bits : table) {
        if ((bits & (kReadable | kSoft)) != 0) {
            bits |= kInRun;
        }
    }
}

// Replaces each entry in each range, both ends included; a range whose first is above its last
// marks nothing.
template <std::size_t N>
void mark(std::array<std::uint8_t, N>& table, std::initializer_list<Range> ranges,
          std::uint8_t bits) {
    for (auto const& [first, last] : ranges) {
        for (char32_t c = first; c <= last; ++c) {
            table[c] = bits;
        }
    }
}

constexpr std::uint8_t kLetterBits = kReadable | kLetter | kWordLetter;
constexpr std::uint8_t kSpaceBits = kReadable | kSpace;

std::array<std::uint8_t, 256> makeByteClasses() {
    // The same set as the salvage kernels' chunk masks: ranges and few singles.
    std::array<std::uint8_t, 256> table{};
    mark(table, {{0x09, 0x0A}, {0x0D, 0x0D}, {0x20, 0x20}, {0xA0, 0xA0}}, kSpaceBits);
    mark(table, {{0x21, 0x7E}, {0x80, 0x80}, {0x84, 0x85}, {0x91, 0x97}, {0xA1, 0xFE}}, kReadable);
    // Overwrites the earlier marks: 'A' is readable from the line before and now a letter too;
    // only lowercase gets kWordLetter, so 'a' ends with all three bits.
    mark(table, {{'A', 'Z'}, {0xAA, 0xAA}, {0xB5, 0xB5}, {0xBA, 0xBA}}, kReadable | kLetter);
    mark(table, {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFE}}, kReadable | kLetter);
    mark(table, {{'a', 'z'}}, kLetterBits);
    markRunBits(table);
    return table;
}

std::array<std::uint8_t, 65536> makeUnitClasses() {
    std::array<std::uint8_t, 65536> table{};
    // Controls go first so that the next line turns tab, LF and CR back into spaces; 0x00 keeps no
    // bits.
    mark(table, {{0x01, 0x1F}, {0x7F, 0x9F}, {0x200B, 0x200F}, {0x2028, 0x202E}}, kSoft);
    mark(table, {{0x09, 0x0A}, {0x0D, 0x0D}, {0x20, 0x20}, {0xA0, 0xA0}}, kSpaceBits);
    mark(table, {{0x2000, 0x200A}, {0x202F, 0x202F}, {0x205F, 0x205F}}, kSpaceBits);
    // Digits, punctuation and symbols.
    mark(table,
         {{0x21, 0x40},     {0x5B, 0x60},     {0x7B, 0x7E},     {0xA1, 0xBF},     {0xD7, 0xD7},
          {0xF7, 0xF7},     {0x02B0, 0x02FF}, {0x0374, 0x0375}, {0x037E, 0x037E}, {0x0384, 0x0385},
          {0x0387, 0x0387}, {0x0482, 0x0482}, {0x055A, 0x055F}, {0x0589, 0x058A}, {0x05BE, 0x05BE},
          {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05F3, 0x05F4}, {0x060C, 0x060C}, {0x061B, 0x061B},
          {0x061F, 0x061F}, {0x066A, 0x066D}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20C0},
          {0x2100, 0x214F}, {0x2190, 0x2199}, {0x2212, 0x2212}},
         kReadable);
    // Letters and combining marks; marks may stand inside a word.
    mark(table,
         {{'A', 'Z'},
          {'a', 'z'},
          {0xAA, 0xAA},
          {0xB5, 0xB5},
          {0xBA, 0xBA},
          {0xC0, 0xD6},
          {0xD8, 0xF6},
          {0xF8, 0x02AF},
          {0x0300, 0x036F},
          {0x1E00, 0x1EFF},
          // Greek
          {0x0370, 0x0373},
          {0x0376, 0x0377},
          {0x037B, 0x037D},
          {0x037F, 0x037F},
          {0x0386, 0x0386},
          {0x0388, 0x038A},
          {0x038C, 0x038C},
          {0x038E, 0x03A1},
          {0x03A3, 0x03FF},
          {0x1F00, 0x1FBC},
          // Cyrillic
          {0x0400, 0x0481},
          {0x0483, 0x0489},
          {0x048A, 0x052F},
          // Armenian, Hebrew, Arabic
          {0x0531, 0x0556},
          {0x0561, 0x0587},
          {0x05B0, 0x05BD},
          {0x05D0, 0x05EA},
          {0x0620, 0x065F},
          {0x0671, 0x06D3}},
         kLetterBits);
    markRunBits(table);
    return table;
}

}  // namespace

// A function-local static: C++ initialises it once, on the first call, even if several threads
// call together.
const std::array<std::uint8_t, 256>& byteClasses() {
    static const auto table = makeByteClasses();
    return table;
}

const std::array<std::uint8_t, 65536>& unitClasses() {
    static const auto table = makeUnitClasses();
    return table;
}

}  // namespace lumvex::recovery
