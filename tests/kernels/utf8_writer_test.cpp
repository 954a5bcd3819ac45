/*
 * Tests the UTF-8 writing kernels. putUtf8 is checked against fixed code points of each encoded
 * length. copyAscii and asciiLength are checked against where the first unit above U+007F sits.
 * Every variant from utf8Writers must write random UTF-16 text exactly as appendReferenceUtf8
 * writes it unit by unit, and must touch no byte past three per unit.
 */
#include "kernels/utf8_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "reference_utf8.h"

namespace lumvex {
namespace {

TEST(PutUtf8, WritesEachLengthOfForm) {
    struct Case {
        char32_t code;
        std::string utf8;
    };
    // The code points sit on both sides of each boundary between forms: 0x7F/0x80, 0x7FF/0x800 and
    // 0xFFFD/0x10000, up to 0x10FFFF.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE4, "\xC3\xA4"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (auto const& c : cases) {
        // Four bytes hold the longest form, and the result of putUtf8 bounds the bytes compared.
        char out[4];
        EXPECT_EQ(std::string(out, putUtf8(out, c.code)), c.utf8)
            << std::hex << static_cast<std::uint32_t>(c.code);
    }
}

TEST(CopyAscii, StopsAtTheFirstUnitAboveU007F) {
    // The cut is placed at the start, at and beside 8 and 16, and well inside the text.
    for (std::size_t const at : {0, 1, 7, 8, 9, 15, 16, 17, 40}) {
        std::u16string text(48, u'a');
        text[at] = u'\u0080';
        // out starts filled with '-', and only its first `at` bytes are compared.
        std::string out(text.size(), '-');
        ASSERT_EQ(copyAscii(text.data(), text.size(), out.data()), at);
        EXPECT_EQ(out.substr(0, at), std::string(at, 'a'));
        EXPECT_EQ(asciiLength(text.data(), text.size()), at);
    }
    // With no unit above U+007F, both calls must report all 21 units.
    std::u16string const all(21, u'z');
    std::string out(all.size(), '-');
    EXPECT_EQ(copyAscii(all.data(), all.size(), out.data()), all.size());
    EXPECT_EQ(asciiLength(all.data(), all.size()), all.size());
    EXPECT_EQ(out, std::string(all.size(), 'z'));
}

enum class Units { Ascii, BelowU0800, Any, MostlyAscii };

// The generator is shared, so the four mixes draw one continuous sequence.
char16_t randomUnit(Units units, std::mt19937& random) {
    switch (units) {
        case Units::Ascii:
            return static_cast<char16_t>(random() % 0x80);
        case Units::BelowU0800:
            return static_cast<char16_t>(random() % 0x800);
        case Units::Any:
            // Edges of each form twice as often as the rest, surrogate halves included.
            if (random() % 2 == 0) {
                constexpr char16_t kEdges[] = {0x00,   0x7F,   0x80,   0x7FF,  0x800,
                                               0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                                               0xE000, 0xFFFD, 0xFFFF};
                return kEdges[random() % std::size(kEdges)];
            }
            return static_cast<char16_t>(random() % 0x10000);
        case Units::MostlyAscii:
            // One unit in twenty lands in 0x80 + [0, 0xFF80), that is 0x80..0xFFFF.
            return random() % 20 == 0 ? static_cast<char16_t>(0x80 + random() % 0xFF80)
                                      : static_cast<char16_t>(random() % 0x80);
    }
    // This is reached only for a value outside the four enumerators.
    return 0;
}

}  // namespace

// Test names and messages show the variant by name.
void PrintTo(const Utf8WriterVariant& variant, std::ostream* os) {
    *os << variant.name;
}

namespace {

class Utf8WriterTest : public ::testing::TestWithParam<Utf8WriterVariant> {};

// Each unit as the reference writes it, and not a byte beyond `3 * count`.
TEST_P(Utf8WriterTest, WritesWhatTheReferenceWritesWithinItsRoom) {
    constexpr char kGuard = '\x5A';
    // The fixed seed makes every run, and every failure, repeat the same text.
    std::mt19937 random(20260417);
    std::vector<std::size_t> lengths;
    // Each length from 0 to 80 is tested, plus 4099.
    for (std::size_t length = 0; length <= 80; ++length) {
        lengths.push_back(length);
    }
    lengths.push_back(4099);
    for (auto const units : {Units::Ascii, Units::BelowU0800, Units::Any, Units::MostlyAscii}) {
        for (std::size_t const length : lengths) {
            std::u16string text;
            for (std::size_t i = 0; i < length; ++i) {
                text += randomUnit(units, random);
            }
            std::string expected;
            for (char16_t const unit : text) {
                testing::appendReferenceUtf8(expected, unit);
            }
            // No unit needs more than three bytes, so 3 * length is the room. The 64 bytes after
            // it stay kGuard. For example, length 10 gives 94 bytes, with guards checked at
            // 30..93.
            std::vector<char> out(3 * length + 64, kGuard);
            std::size_t const written = GetParam().write(text.data(), text.size(), out.data());
            auto const context = "units " + std::to_string(static_cast<int>(units)) + ", length " +
                                 std::to_string(length);
            ASSERT_EQ(std::string(out.data(), written), expected) << context;
            for (std::size_t i = 3 * length; i < out.size(); ++i) {
                ASSERT_EQ(out[i], kGuard) << context << ": written past the room";
            }
        }
    }
}

// Each instance is named after its variant's name.
INSTANTIATE_TEST_SUITE_P(EveryAllowedVariant, Utf8WriterTest, ::testing::ValuesIn(utf8Writers()),
                         [](auto const& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumvex
