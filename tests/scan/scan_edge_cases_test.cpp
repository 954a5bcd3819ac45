/*
 * Holds the scan to its byte-by-byte design on small hand-made files, checking the text, the bar
 * values, the event passes and the in-place writes. Each test writes a file into a fresh TempDir,
 * runs it through a ScanHarness with chosen options and pacing, and reads back what the harness
 * recorded. The cases sit on the 1536-byte header bound, the NUL stop and the readable-only
 * filter. The last test checks where event passes fall under the pacing interval.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "scan_harness.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// With size 0 this is only a starting point for `+`, so cases without a header read as header(0) +
// text.
Bytes header(std::size_t size, std::uint8_t fill = 'h') {
    return Bytes(size, fill);
}

// The cases use `s` literals so that embedded NULs survive, where building the string from a plain
// char pointer would cut it off at the first NUL.
Bytes operator+(Bytes left, const std::string& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

struct EdgeCase {
    const char* name;
    Bytes file;
    // The three switches, in the order the cases write them: header removal, NUL stop (the
    // "footer"), readable-only filter.
    FixedOptions options;
    std::u16string text;
    std::vector<std::int32_t> progress;  // every value handed to the bar
};

std::vector<EdgeCase> edgeCases() {
    using namespace std::string_literals;
    // Under the default pacing only the final share and the closing reset to 0 reach the bar; a
    // file that hands no byte to the scan gets just the reset. A share is 100 / (length /
    // position), so "a\0bc" stopping after position 1 of 4 gives 25. The NUL stop looks only at
    // the byte after a handled one, so a NUL at the start position meets the filter instead.
    return {
        {"empty file", {}, {true, true, true}, u"", {0}},
        {"header only, 1536 bytes", header(1536), {true, true, true}, u"", {0}},
        {"one byte after the header", header(1536) + "Z", {true, true, true}, u"Z", {100, 0}},
        {"header kept", header(0) + "abc", {false, true, true}, u"abc", {100, 0}},
        {"NUL at the start position is filtered, not a stop",
         header(1536) + "\0ab"s,
         {true, true, true},
         u"ab",
         {100, 0}},
        {"NUL at the start position appended unfiltered",
         header(1536) + "\0ab"s,
         {true, true, false},
         u"\0ab"s,
         {100, 0}},
        {"NUL right after the start position stops after one byte",
         header(0) + "a\0bc"s,
         {false, true, true},
         u"a",
         {25, 0}},
        {"no NUL after the start: runs to the end",
         header(0) + "abcd"s,
         {false, true, true},
         u"abcd",
         {100, 0}},
        {"footer off, filter on: NUL dropped",
         header(0) + "a\0b"s,
         {false, false, true},
         u"ab",
         {100, 0}},
        {"footer off, filter off: NUL kept",
         header(0) + "a\0b"s,
         {false, false, false},
         u"a\0b"s,
         {100, 0}},
        {"controls dropped, tab line feed carriage return kept",
         header(0) + "\x01\x08\t\n\x0b\x0c\r\x0e\x1f \x7f"s,
         {false, true, true},
         u"\t\n\r \x7f",
         {100, 0}},
        {"controls kept unfiltered",
         header(0) + "\x01\x1f"s,
         {false, true, false},
         u"\x01\x1f",
         {100, 0}},
        {"every byte dropped still moves the bar",
         header(0) + "\x01\x02\x03"s,
         {false, true, true},
         u"",
         {100, 0}},
        {"carriage return and line feed stay two characters",
         header(0) + "a\r\nb"s,
         {false, true, true},
         u"a\r\nb",
         {100, 0}},
        {"bytes above 127 through the code page",
         header(0) + "\x80\x81\xe4\xff"s,
         {false, true, true},
         u"\u20ac\u0081\u00e4\u00ff",
         {100, 0}},
    };
}

TEST(ScanEdgeCases, TextAndProgressMatchTheDesign) {
    // A fresh directory and harness per case keep recorded values from carrying over; the case
    // name goes with every failure.
    for (auto const& c : edgeCases()) {
        TempDir dir;
        ScanHarness scan;
        scan.options = c.options;
        auto const result = scan.run(dir.write("input.bin", c.file));
        ASSERT_TRUE(result.status.ok()) << c.name << ": " << result.status.error().message();
        EXPECT_EQ(result.end, ScanEnd::Finished) << c.name;
        EXPECT_EQ(scan.document.text, c.text) << c.name;
        EXPECT_EQ(scan.progressValues, c.progress) << c.name;
        EXPECT_EQ(scan.document.revealCalls, 1u) << c.name;
    }
}

// Header removal and the NUL stop are off, so all 256 values reach the filter, and the expected
// text uses the literal scan's keep rule.
TEST(ScanEdgeCases, AllByteValuesThroughFilterAndCodePage) {
    Bytes every(256);
    for (int byte = 0; byte < 256; ++byte) {
        every[byte] = static_cast<std::uint8_t>(byte);
    }
    auto const& table = windows1252Table();
    for (bool readable : {true, false}) {
        TempDir dir;
        ScanHarness scan;
        scan.options = {false, false, readable};
        ASSERT_TRUE(scan.run(dir.write("all.bin", every)).status.ok());
        std::u16string expected;
        for (int byte = 0; byte < 256; ++byte) {
            bool const keep = byte > 31 || byte == 9 || byte == 10 || byte == 13;
            if (keep || !readable) {
                expected.push_back(table[byte]);
            }
        }
        EXPECT_EQ(scan.document.text, expected) << "readableOnly=" << readable;
        // The filter drops the 32 controls except tab, line feed and carriage return: 256 - 29 =
        // 227.
        EXPECT_EQ(scan.document.text.size(), readable ? 227u : 256u);
    }
}

// The bar as it stands in the event pass after each byte of a 200-byte file.
TEST(ScanEdgeCases, ProgressAtEachEventPass) {
    TempDir dir;
    ScanHarness scan;
    scan.options = {false, false, false};
    scan.pacing = ScanHarness::everyByte();
    ASSERT_TRUE(scan.run(dir.write("200.bin", header(200, 'x'))).status.ok());
    // Pass 0 precedes the scan; pass p follows the byte at position p; the last one
    // follows the closing of the file.
    ASSERT_EQ(scan.passes.size(), 202u);
    EXPECT_FALSE(scan.passes[0].shownProgress.has_value());
    struct Expected {
        std::size_t position;
        std::int32_t shown;
    };
    // After byte p the bar shows nearbyint(100 / (200 / p)), and halves go to even, so p = 3 gives
    // 1.5 and 2 while p = 5 gives 2.5 and also 2. With no filter and no NUL stop, pass p sees
    // exactly p characters.
    for (auto [position, shown] : {Expected{1, 0}, {3, 2}, {5, 2}, {7, 4}, {11, 5}, {200, 100}}) {
        EXPECT_EQ(scan.passes[position].shownProgress, shown) << "position " << position;
        EXPECT_EQ(scan.passes[position].textLength, position);
    }
    EXPECT_EQ(scan.passes.back().shownProgress, 100);
    // The reset comes after the closing pass, so that pass still shows 100.
    EXPECT_EQ(scan.progressValues.back(), 0);
    // The bar is handed a value only when it changes.
    for (std::size_t i = 1; i < scan.progressValues.size(); ++i) {
        EXPECT_NE(scan.progressValues[i], scan.progressValues[i - 1]) << "repeated value at " << i;
    }
}

// A document in memory gets every piece written straight into it (as UTF-16, or as the
// kept bytes themselves where it keeps them), and hears first how much may come: the
// bytes from the start position to the end of the file.
TEST(ScanEdgeCases, DocumentsInMemoryAreWrittenInPlace) {
    // All three runs offer room: header kept with UTF-16 room, header removed with UTF-16 room,
    // and header removed with room for the bytes.
    for (auto const& [removeHeader, bytes] :
         {std::pair{false, false}, {true, false}, {true, true}}) {
        TempDir dir;
        ScanHarness scan;
        scan.options = {removeHeader, false, true};
        scan.document.offersRoom = true;
        scan.document.offersBytes = bytes;
        scan.pacing.sliceBytes = 1000;
        auto file = header(5000, 'a');
        file[4000] = 0x01;  // dropped by the filter: less text than bytes
        ASSERT_TRUE(scan.run(dir.write("room.bin", file)).status.ok());
        // The single hint is the byte count from the start position on, 3464 or 5000, and the text
        // is one unit shorter because the 0x01 is dropped.
        std::size_t const handled = removeHeader ? 5000 - 1536 : 5000;
        EXPECT_EQ(scan.document.text, std::u16string(handled - 1, u'a'));
        EXPECT_EQ(scan.document.expected, std::vector<std::size_t>{handled});
        EXPECT_GT(scan.document.writtenInPlace, 1u);
        // Both in-place commits go through append, so equal counts mean no plain append happened;
        // 1000-byte slices force more than one commit.
        EXPECT_EQ(scan.document.writtenInPlace, scan.document.appendCalls);
        EXPECT_EQ(scan.document.bytesInPlace, bytes ? scan.document.writtenInPlace : 0u);
    }
}

TEST(ScanEdgeCases, HeaderSkippedFirstPassShowsHalf) {
    TempDir dir;
    ScanHarness scan;
    scan.pacing = ScanHarness::everyByte();
    // The default options remove the header, as the 3074 - 1536 = 1538 expected characters show;
    // the first byte, at 1537 of 3074, gives exactly 50.
    ASSERT_TRUE(scan.run(dir.write("twice.bin", header(2 * 1537, 'y'))).status.ok());
    ASSERT_GE(scan.passes.size(), 2u);
    EXPECT_EQ(scan.passes[1].shownProgress, 50);
    EXPECT_EQ(scan.document.text.size(), 2u * 1537 - 1536);
}

}  // namespace
}  // namespace lumvex::testing

namespace lumvex::testing {
namespace {

TEST(ScanPacing, EventPassesFallOnSliceBoundsOnceTheIntervalIsUp) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds interval;
        std::size_t expectedPasses;
    };
    // A day-long interval leaves only the opening and closing passes. A zero interval puts a pass
    // after each of the 100 slices of 1000 bytes, regardless of the 4096-byte reads.
    for (auto const& c :
         {Case{"interval never up: the passes before and after only", std::chrono::hours(24), 2},
          Case{"interval always up: one pass per slice", std::chrono::nanoseconds(0), 2 + 100}}) {
        TempDir dir;
        ScanHarness scan;
        scan.options = {false, false, false};
        scan.pacing.pumpInterval = c.interval;
        scan.pacing.sliceBytes = 1000;
        scan.pacing.readBytes = 4096;
        ASSERT_TRUE(scan.run(dir.write("100k.bin", std::string(100'000, 'p'))).status.ok());
        EXPECT_EQ(scan.passes.size(), c.expectedPasses) << c.name;
        EXPECT_EQ(scan.document.text.size(), 100'000u) << c.name;
    }
}

}  // namespace
}  // namespace lumvex::testing
