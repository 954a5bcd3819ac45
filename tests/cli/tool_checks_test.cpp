// The fuzz target's checks of the tool's parser and output, on named small cases that
// stand for what it explores (and for anything it ever finds).
#include <gtest/gtest.h>

#include "tool_checks.h"

namespace lumvex::testing {
namespace {

std::string bytes(std::string_view text) {
    return std::string(text);
}

TEST(ToolChecks, ArgumentParserSaysOnlyPrintableThings) {
    struct Case {
        const char* name;
        std::string arguments;  // NUL separates arguments
    };
    for (auto const& c : {
             Case{"escape sequence in an unknown option", bytes("--\x1B]0;x\x07")},
             Case{"invalid UTF-8 as encoding", std::string("--encoding\0\xFF\xFE", 13)},
             Case{"C1 control as encoding", std::string("--encoding\0\xC2\x9B", 13)},
             Case{"lone -o", bytes("-o")},
             Case{"-o with an empty name", std::string("-o\0\0f", 5)},
             Case{"-o -", std::string("-o\0-\0f", 6)},
             Case{"help beside an error", std::string("--help\0--x", 10)},
             Case{"two empty arguments", std::string("\0", 1)},
             // Found by the fuzzer: an empty FILE was taken as a name.
             Case{"one empty argument", ""},
         }) {
        EXPECT_EQ(checkArgumentParser(reinterpret_cast<const std::uint8_t*>(c.arguments.data()),
                                      c.arguments.size()),
                  "")
            << c.name;
    }
}

TEST(ToolChecks, EncodedOutputMatchesByteByByteEncoding) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    auto const* data = reinterpret_cast<const std::uint8_t*>(all.data());
    for (std::size_t piece : {1u, 3u, 255u, 256u}) {
        for (bool readableOnly : {false, true}) {
            EXPECT_EQ(checkEncodedOutput(data, all.size(), piece, readableOnly), "")
                << piece << " " << readableOnly;
        }
    }
}

TEST(ToolChecks, SalvageFastPathsMatchThePlainWay) {
    // Random bytes with letters sown in, the bulk of what the fuzzer feeds.
    std::string input;
    std::uint32_t state = 1;
    for (int i = 0; i < 1 << 16; ++i) {
        state = state * 1103515245 + 12345;
        input += static_cast<char>(i % 700 < 40 ? 'a' + (state >> 16) % 26 : state >> 16);
    }
    auto const* data = reinterpret_cast<const std::uint8_t*>(input.data());
    for (std::size_t piece : {1000u, 1u << 20}) {
        EXPECT_EQ(checkRecoveryPaths(data, input.size(), piece, 4, 1000), "") << piece;
    }
}

TEST(ToolChecks, LongRunsAreKeptAtMinimumLengthsAcrossTheAllowedRange) {
    std::string const bytes = "\x01\x02Wort\x00\x00W\x00o\x00r\x00t\x00\xFF";
    auto const* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t const minLength : {1u, 4u, 32'768u, 32'800u, 70'000u, 1'000'000u}) {
        for (std::size_t const size : {bytes.size(), bytes.size() - 1}) {
            EXPECT_EQ(checkLongRunKept(data, size, minLength), "") << minLength << " " << size;
        }
    }
}

TEST(ToolChecks, SalvageOutputMatchesUnitByUnitEncoding) {
    // Every unit up to the pages runs can hold, and runs of one length of UTF-8 form
    // (ASCII, two-byte, three-byte) long enough for the block paths, mixed at each step.
    std::string units;
    auto add = [&units](char16_t unit) {
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
    };
    for (char16_t unit = 0; unit < 0x2400; ++unit) {
        add(unit);
    }
    for (char16_t const unit : {u'a', u'ä', u'Ж', u'€', u'a', u'Ж', u'a', u'€', u'ä'}) {
        for (int i = 0; i < 37; ++i) {
            add(static_cast<char16_t>(unit + i % 3));
        }
    }
    // Lengths mixed at random, so that a step meets every order of them: one and two
    // bytes only, then all three.
    std::uint32_t state = 3;
    for (int kinds : {2, 3}) {
        for (int i = 0; i < 8000; ++i) {
            state = state * 1103515245 + 12345;
            char16_t const starts[] = {u'a', u'Ж', u'„'};
            add(static_cast<char16_t>(starts[(state >> 16) % kinds] + (state >> 8) % 4));
        }
    }
    auto const* data = reinterpret_cast<const std::uint8_t*>(units.data());
    for (std::size_t piece : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 4096u}) {
        EXPECT_EQ(checkRecoveredOutput(data, units.size(), piece), "") << piece;
    }
}

}  // namespace
}  // namespace lumvex::testing
