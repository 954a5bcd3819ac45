/*
 * Checks each available TextKernels set against a one-byte-at-a-time reference for three
 * conversions, with and without dropping unreadable control bytes. The conversions are to UTF-16
 * through an AnsiTable, to ANSI bytes, and to UTF-8 through a Utf8Table. Inputs sit at several
 * offsets in buffers that end with the input, so a sanitizer sees reads past it. Guard values
 * after each output's room reveal writes past it. The tables are Windows-1252 plus two seeded
 * scrambles that spread one-, two- and three-byte UTF-8 characters over the byte values. Separate
 * tests pin known entries of makeUtf8Table and windows1252Table.
 */
#include "kernels/text_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include "reference_utf8.h"

namespace lumvex {
namespace {

// ---- The reference: one byte at a time, straight from the rules ----

struct Expected {
    // The same input in three forms; ansi keeps the surviving bytes unchanged.
    std::u16string utf16;
    std::vector<std::uint8_t> ansi;
    std::string utf8;
};

Expected referenceConversion(const std::vector<std::uint8_t>& bytes, bool readableOnly,
                             const AnsiTable& table) {
    Expected expected;
    for (std::uint8_t const byte : bytes) {
        // Readable means 32 or above, tab, LF or CR, so 0x7F and every byte from 0x80 up are kept
        // and only mapped by the table.
        bool const readable = byte >= 32 || byte == 9 || byte == 10 || byte == 13;
        if (readableOnly && !readable) {
            continue;
        }
        // All three outputs keep the same set of bytes, so each kernel's filter must agree across
        // the conversions.
        expected.utf16 += table[byte];
        expected.ansi.push_back(byte);
        testing::appendReferenceUtf8(expected.utf8, table[byte]);
    }
    return expected;
}

// ---- Code pages to convert through ----

// Every unit class of UTF-8 (one, two, three bytes), no surrogates, in random places.
AnsiTable scrambledTable(bool keepAscii, std::uint32_t seed) {
    std::mt19937 random(seed);
    AnsiTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        // With keepAscii, bytes below 0x80 map to themselves, and only 0x80..0xFF are scrambled.
        if (keepAscii && byte < 0x80) {
            table[byte] = static_cast<char16_t>(byte);
            continue;
        }
        // One in three each: a unit below 0x80 (one UTF-8 byte), 0x80..0x7FF (two bytes), or 0x800
        // and up (three bytes).
        switch (random() % 3) {
            case 0:
                table[byte] = static_cast<char16_t>(random() % 0x80);
                break;
            case 1:
                table[byte] = static_cast<char16_t>(0x80 + random() % (0x800 - 0x80));
                break;
            default: {
                // Draws from 0x800..0xF7FF and moves values at or above 0xD800 up by 0x800 to skip
                // the surrogates. For example, 0xD800 becomes 0xE000 and 0xF7FF becomes 0xFFFF.
                auto unit = 0x800 + random() % (0x10000 - 0x800 - 0x800);
                table[byte] = static_cast<char16_t>(unit >= 0xD800 ? unit + 0x800 : unit);
            }
        }
    }
    return table;
}

struct NamedTable {
    const char* name;
    AnsiTable table;
};

// Seeds 1 and 2 fix the scrambles, so every run tests the same tables.
std::vector<NamedTable> tablesToTry() {
    return {
        {"Windows-1252", windows1252Table()},
        {"ASCII kept, the rest scrambled", scrambledTable(true, 1)},
        {"all scrambled", scrambledTable(false, 2)},
    };
}

// ---- Inputs ----

enum class Content { Random, Text, ControlsAndHigh, WidestUtf8 };

std::vector<std::uint8_t> makeBytes(Content content, std::size_t length, std::mt19937& random) {
    static constexpr char kText[] = "Sehr geehrte Damen und Herren,\r\n\tdas Ergebnis: 42.";
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) {
        switch (content) {
            case Content::Random:
                byte = static_cast<std::uint8_t>(random());
                break;
            case Content::Text:
                // Long readable runs with a rare umlaut or dropped control byte.
                byte = static_cast<std::uint8_t>(kText[random() % (sizeof kText - 1)]);
                // About one byte in 200 becomes 0xE4. About one in 300 of the rest becomes 0x01,
                // which the filter drops.
                if (random() % 200 == 0) {
                    byte = 0xE4;
                } else if (random() % 300 == 0) {
                    byte = 0x01;
                }
                break;
            case Content::ControlsAndHigh:
                // Only the bytes where the filter and the lookups decide something.
                byte =
                    static_cast<std::uint8_t>(random() % 2 ? random() % 32 : 0x80 + random() % 32);
                break;
            case Content::WidestUtf8:
                // Euro and trade mark signs: three UTF-8 bytes each in Windows-1252, so
                // the output fills its room to the last byte.
                byte = random() % 2 ? 0x80 : 0x99;
                break;
        }
    }
    return bytes;
}

// ---- Running a kernel set: exact capacity, guard bytes behind it ----

constexpr std::size_t kGuard = 64;
// Fills the room behind the ANSI and UTF-8 outputs; UTF-16 uses 0xA5A5 the same way. Any kernel
// write there changes the value and fails the check.
constexpr std::uint8_t kGuardByte = 0xA5;

// Places the input at `offset` inside a buffer of exactly its end, so that a sanitizer
// sees any read past it, and checks that no kernel writes past the room it was given.
void expectKernelsMatch(const TextKernels& kernels, const std::vector<std::uint8_t>& bytes,
                        std::size_t offset, bool readableOnly, const NamedTable& named,
                        const Utf8Table& utf8Table, const std::string& what) {
    // The input buffer ends exactly at the last input byte, with `offset` bytes in front to shift
    // its alignment.
    std::vector<std::uint8_t> placed(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), placed.begin() + static_cast<std::ptrdiff_t>(offset));
    const std::uint8_t* in = placed.data() + offset;
    std::size_t const count = bytes.size();
    Expected const expected = referenceConversion(bytes, readableOnly, named.table);
    std::string const context = what + ", " + kernels.name + ", " + named.name +
                                (readableOnly ? ", filtered" : ", unfiltered") + ", offset " +
                                std::to_string(offset) + ", length " + std::to_string(count);

    // UTF-16 and ANSI get count units of room, one per input byte. The guard check starts after
    // that room, not after what was written.
    std::vector<char16_t> utf16(offset + count + kGuard, char16_t{0xA5A5});
    std::size_t const units =
        kernels.toUtf16(in, count, readableOnly, named.table, utf16.data() + offset);
    ASSERT_EQ(std::u16string(utf16.data() + offset, units), expected.utf16) << context;
    for (std::size_t i = offset + count; i < utf16.size(); ++i) {
        ASSERT_EQ(utf16[i], char16_t{0xA5A5}) << context << ": UTF-16 written past the end";
    }

    std::vector<std::uint8_t> ansi(offset + count + kGuard, kGuardByte);
    std::size_t const ansiCount = kernels.toAnsi(in, count, readableOnly, ansi.data() + offset);
    ASSERT_EQ(
        std::vector<std::uint8_t>(ansi.begin() + static_cast<std::ptrdiff_t>(offset),
                                  ansi.begin() + static_cast<std::ptrdiff_t>(offset + ansiCount)),
        expected.ansi)
        << context;
    for (std::size_t i = offset + count; i < ansi.size(); ++i) {
        ASSERT_EQ(ansi[i], kGuardByte) << context << ": ANSI written past the end";
    }

    // UTF-8 gets 3 * count bytes, the most that three-byte characters can take;
    // Content::WidestUtf8 fills it to the end.
    std::vector<char> utf8(offset + 3 * count + kGuard, static_cast<char>(kGuardByte));
    std::size_t const utf8Count =
        kernels.toUtf8(in, count, readableOnly, utf8Table, utf8.data() + offset);
    ASSERT_EQ(std::string(utf8.data() + offset, utf8Count), expected.utf8) << context;
    // Only the area beyond the full room is checked; bytes between the written end and 3 * count
    // are not.
    for (std::size_t i = offset + 3 * count; i < utf8.size(); ++i) {
        ASSERT_EQ(utf8[i], static_cast<char>(kGuardByte))
            << context << ": UTF-8 written past the end";
    }
}

std::vector<const TextKernels*> availableKernels() {
    // The portable set is always included, and each vector set joins only when its getter returns
    // non-null.
    std::vector<const TextKernels*> sets{&portableKernels()};
    for (auto const* set : {ssse3Kernels(), avx2Kernels(), avx512Kernels()}) {
        if (set) {
            sets.push_back(set);
        }
    }
    return sets;
}

class TextKernelsTest : public ::testing::TestWithParam<const TextKernels*> {};

TEST_P(TextKernelsTest, ConvertsEveryByteValueLikeTheReference) {
    // Every byte value once: ascending at offset 0 and descending at offset 3, for each table and
    // filter setting.
    std::vector<std::uint8_t> ascending(256);
    for (int byte = 0; byte < 256; ++byte) {
        ascending[byte] = static_cast<std::uint8_t>(byte);
    }
    std::vector<std::uint8_t> const descending(ascending.rbegin(), ascending.rend());
    for (auto const& named : tablesToTry()) {
        Utf8Table const utf8Table = makeUtf8Table(named.table);
        for (bool const readableOnly : {true, false}) {
            expectKernelsMatch(*GetParam(), ascending, 0, readableOnly, named, utf8Table, "0..255");
            expectKernelsMatch(*GetParam(), descending, 3, readableOnly, named, utf8Table,
                               "255..0");
        }
    }
}

TEST_P(TextKernelsTest, ConvertsRandomRunsOfEveryLengthAndAlignment) {
    // A fixed seed, so the random inputs are the same on every run.
    std::mt19937 random(20261212);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 300; ++length) {
        lengths.push_back(length);
    }
    lengths.push_back(4099);  // many blocks in a row
    struct NamedContent {
        const char* name;
        Content content;
    };
    constexpr NamedContent kContents[] = {
        {"random bytes", Content::Random},
        {"text", Content::Text},
        {"controls and 0x80..0x9F", Content::ControlsAndHigh},
        {"three-byte characters", Content::WidestUtf8},
    };
    for (auto const& named : tablesToTry()) {
        Utf8Table const utf8Table = makeUtf8Table(named.table);
        for (auto const& [contentName, content] : kContents) {
            for (std::size_t const length : lengths) {
                auto const bytes = makeBytes(content, length, random);
                // Offsets 0, 1, 7 and 13 shift the input's start against the buffer's alignment.
                for (std::size_t const offset : {0, 1, 7, 13}) {
                    for (bool const readableOnly : {true, false}) {
                        expectKernelsMatch(*GetParam(), bytes, offset, readableOnly, named,
                                           utf8Table, contentName);
                        // An ASSERT inside expectKernelsMatch returns only from that helper, so
                        // this check ends the test at the first fatal failure instead of repeating
                        // it for every remaining case.
                        if (HasFatalFailure()) {
                            return;
                        }
                    }
                }
            }
        }
    }
}

// Runs the suite once per available set, named after the set.
INSTANTIATE_TEST_SUITE_P(EveryAvailableSet, TextKernelsTest,
                         ::testing::ValuesIn(availableKernels()),
                         [](auto const& test) { return std::string(test.param->name); });

// ---- The tables themselves ----

TEST(Utf8Table, EncodesKnownCharacters) {
    Utf8Table const table = makeUtf8Table(windows1252Table());
    struct Case {
        std::uint8_t byte;
        std::string utf8;
        std::uint8_t keptLength;
    };
    // keptLength is what is written when the filter is on: 0 for a dropped control byte such as
    // 0x07, and the full length otherwise.
    const Case cases[] = {
        {0x41, "A", 1},
        {0x09, "\t", 1},
        {0x07, "\x07", 0},          // dropped by the filter
        {0x80, "\xE2\x82\xAC", 3},  // euro sign
        {0x81, "\xC2\x81", 2},      // unassigned: the C1 control
        {0xE4, "\xC3\xA4", 2},      // a-umlaut
        {0x9F, "\xC5\xB8", 2},      // Y with diaeresis
    };
    for (auto const& c : cases) {
        EXPECT_EQ(std::string(table.bytes[c.byte].data(), table.length[c.byte]), c.utf8)
            << int{c.byte};
        EXPECT_EQ(table.keptLength[c.byte], c.keptLength) << int{c.byte};
    }
}

TEST(Utf8Table, WritesALoneSurrogateAsTheReplacementCharacter) {
    AnsiTable ansi = windows1252Table();
    // Puts a lone high surrogate at 0x80, which makeUtf8Table must write as U+FFFD, the bytes EF
    // BF BD.
    ansi[0x80] = u'\xD800';
    Utf8Table const table = makeUtf8Table(ansi);
    EXPECT_EQ(std::string(table.bytes[0x80].data(), table.length[0x80]), "\xEF\xBF\xBD");
}

TEST(Windows1252Table, MatchesTheCodePage) {
    AnsiTable const& table = windows1252Table();
    EXPECT_EQ(table[0x80], u'\x20AC');
    EXPECT_EQ(table[0x8A], u'\x0160');
    EXPECT_EQ(table[0x99], u'\x2122');
    // The five bytes Windows-1252 leaves unassigned map to the C1 controls of the same value.
    for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(table[byte], byte) << "unassigned " << byte;
    }
    // 0x00..0x7F and 0xA0..0xFF map to their own values, as in Latin-1.
    for (int byte = 0; byte < 0x80; ++byte) {
        EXPECT_EQ(table[byte], byte) << byte;
    }
    for (int byte = 0xA0; byte < 0x100; ++byte) {
        EXPECT_EQ(table[byte], byte) << byte;
    }
}

}  // namespace
}  // namespace lumvex
