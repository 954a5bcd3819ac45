// How a scan ended, as the window's status bar and the command line tell it.
#include <gtest/gtest.h>

#include <string>

#include "scan/scan_summary_text.h"
#include "scan_harness.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

using namespace std::string_literals;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A real file goes through the harness, and the test checks both the figures in result.summary and
// the single note the document got.
TEST(ScanSummary, TellsWhereTheScanReadAndWhyItEnded) {
    struct Case {
        const char* name;
        std::string file;
        FixedOptions options;
        ScanSummary expected;
        std::string note;  // the whole note shown after the reveal
    };
    auto const header = std::string(1536, 'h');
    // In the first case the figures are a 1542-byte file (1536 header bytes and six more), reading
    // from byte 1537, one byte handled, the NUL at 1538 and one character kept; without a NUL stop
    // the position is 0. "ab\x01\x02" "c" is split because \x02c would read as one hex escape.
    for (auto const& c : {
             Case{"NUL right after the start",
                  header + "A\0rest"s,
                  {true, true, true},
                  {1542, 1537, 1, 1538, 1},
                  "Gelesen: Byte 1.537 bis 1.537 von 1.542, 1 Zeichen \u00FCbernommen, beendet "
                  "beim NUL-Byte an Position 1.538. \u201EFooter entfernen\u201C hat das Lesen "
                  "dort beendet."},
             Case{"NUL well after the start",
                  std::string(40, 'x') + "\0"s,
                  {false, true, true},
                  {41, 1, 40, 41, 40},
                  "Gelesen: Byte 1 bis 40 von 41, 40 Zeichen \u00FCbernommen, beendet beim "
                  "NUL-Byte an Position 41."},
             Case{"to the end, dropped bytes not kept",
                  "ab\x01\x02"
                  "c",
                  {false, true, true},
                  {5, 1, 5, 0, 3},
                  "Gelesen: Byte 1 bis 5 von 5, 3 Zeichen \u00FCbernommen, beendet am "
                  "Dateiende."},
             Case{"shorter than the header",
                  std::string(1000, 'x'),
                  {true, true, true},
                  {1000, 1537, 0, 0, 0},
                  "Nichts gelesen: Die Datei hat 1.000 Bytes, das Lesen beginnt bei Byte 1.537."},
             Case{"one byte, shorter than the header",
                  "x",
                  {true, true, true},
                  {1, 1537, 0, 0, 0},
                  "Nichts gelesen: Die Datei hat 1 Byte, das Lesen beginnt bei Byte 1.537."},
             Case{"empty",
                  "",
                  {false, true, true},
                  {0, 1, 0, 0, 0},
                  "Nichts gelesen: Die Datei ist leer."},
         }) {
        TempDir dir;
        ScanHarness harness;
        harness.options = c.options;
        auto const result = harness.run(dir.write("in.bin", c.file));
        ASSERT_TRUE(result.status.ok()) << c.name;
        auto const& s = result.summary;
        EXPECT_EQ(s.length, c.expected.length) << c.name;
        EXPECT_EQ(s.start, c.expected.start) << c.name;
        EXPECT_EQ(s.handled, c.expected.handled) << c.name;
        EXPECT_EQ(s.nulPosition, c.expected.nulPosition) << c.name;
        EXPECT_EQ(s.kept, c.expected.kept) << c.name;
        // The note is compared whole, so the dots grouping thousands, "Byte" against "Bytes" and
        // the footer sentence of the first case all count.
        EXPECT_EQ(harness.document.notes, std::vector<std::string>{c.note}) << c.name;
    }
}

TEST(ScanSummary, CommandLineHintOnlyWhenTheOutputIsEmptyOrTheNulStopCameBeforeATenth) {
    struct Case {
        ScanSummary summary;
        bool wroteNothing;
        bool hint;
    };
    // A NUL at 1538 comes before a tenth of 20000 but not of 10000, and 999 handled with the stop
    // at 1000 in 10000 still counts. With nothing written empty and no NUL stop, there is no hint.
    for (auto const& c : {
             Case{{20000, 1537, 1, 1538, 1}, false, true},   // NUL before a tenth
             Case{{10000, 1537, 1, 1538, 1}, false, false},  // after a tenth: the output stands
             Case{{10000, 1, 999, 1000, 999}, false, true},  // NUL before a tenth
             Case{{10000, 1, 1500, 1501, 1500}, false, false},
             Case{{10000, 1537, 8464, 0, 0}, true, true},  // all dropped
             Case{{1000, 1537, 0, 0, 0}, true, true},      // nothing to read
             Case{{10000, 1537, 8464, 0, 8000}, false, false},
         }) {
        auto const hint = scanEndHint(c.summary, c.wroteNothing);
        EXPECT_EQ(!hint.empty(), c.hint) << hint;
        if (c.hint) {
            // Every hint must name both command-line switches.
            EXPECT_TRUE(contains(hint, "--keep-footer") && contains(hint, "--recover")) << hint;
        }
    }
    // The file size in the hint is singular for one byte and plural otherwise; germanNumber groups
    // thousands with dots and leaves 999 ungrouped.
    EXPECT_TRUE(contains(scanEndHint({1, 1537, 0, 0, 0}, true), "(die Datei hat 1 Byte, "));
    EXPECT_TRUE(contains(scanEndHint({2, 1537, 0, 0, 0}, true), "(die Datei hat 2 Bytes, "));
    EXPECT_EQ(germanNumber(1234567), "1.234.567");
    EXPECT_EQ(germanNumber(999), "999");
}

}  // namespace
}  // namespace lumvex::testing
