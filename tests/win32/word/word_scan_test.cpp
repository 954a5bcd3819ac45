/*
 * End-to-end tests of Extract writing into a document from WordDokuAnlegen, with fake_word.exe as
 * the server. Each test writes a file into a temporary folder made current, scans it, and compares
 * the stored text with literalText for the same bytes and options. The tests also count the
 * InsertAfter calls the text took and check that the input file is closed afterwards. They check
 * too that a failing insert, or the program ending mid-scan, stops the work and quits the hidden
 * server instead of revealing it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/unique_handle_win32.h"
#include "fake_word_session.h"
#include "literal_scan.h"
#include "recording_document.h"
#include "scan/extract.h"
#include "temp_folder.h"
#include "win32/word/word_document.h"

namespace lumvex {
namespace {

using namespace lumvex::testing;

// Header, text with line breaks, control bytes, high bytes and a NUL in the middle.
std::vector<std::uint8_t> sampleFile() {
    // 4000 bytes: every seventh one is NUL and the rest follow (i * 37) % 256.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 0 : (i * 37) % 256));
    }
    // Adds a NUL 300 bytes past the first 1536, the bytes the megabyte test shows the default
    // options leave out.
    bytes[1536 + 300] = 0;
    return bytes;
}

// Opening with share mode 0 fails while any other handle to the file is open, so a failed open
// means the file is still held.
bool heldOpen(const std::filesystem::path& path) {
    UniqueHandle exclusive(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return !exclusive.valid();
}

TEST(ExtractIntoWord, FillsAnEmptyFirstParagraphWithTheCharactersAndShowsWord) {
    struct OptionsCase {
        const char* name;
        FixedOptions options;
    };
    std::vector<OptionsCase> const cases = {
        {"all on", {true, true, true}},
        {"all off: every byte, NULs included", {false, false, false}},
        {"NULs kept, header skipped", {true, false, false}},
    };
    auto const bytes = sampleFile();
    TempFolder folder;
    auto const input = folder.write("sample.bin", bytes);
    // The scan runs with the temporary folder as the current directory, restored when the test
    // ends.
    CurrentDirectory here(folder.path());
    ComApartment com;
    for (auto const& c : cases) {
        FakeWordSession word;
        RecordingProgress progress;
        NullPump pump;
        {
            auto started = WordDokuAnlegen(com);
            ASSERT_TRUE(started.status) << started.status.error().message();
            // On success Extract leaves the document revealed, as the log's last call Visible=true
            // shows.
            auto const result = Extract(input, *started.document, {c.options, progress, pump});
            ASSERT_TRUE(result.status) << c.name << ": " << result.status.error().message();
        }
        auto const text = word.text();
        EXPECT_EQ(text, u"\r" + literalText(bytes, c.options)) << c.name;
        auto const calls = word.callsOnceEnded();
        EXPECT_EQ(calls.back(), "Application.Visible=true") << c.name;
        auto const inserts = std::count_if(calls.begin(), calls.end(), [](auto const& call) {
            return call.starts_with("Range.InsertAfter(");
        });
        auto const nuls = std::count(text.begin(), text.end(), u'\0');
        // Runs between NULs go together: at most one call per NUL and one per run.
        EXPECT_LE(inserts, 2 * nuls + 1) << c.name;
        // Checked after the document has ended: no handle on the input remains.
        EXPECT_FALSE(heldOpen(input)) << c.name;
    }
}

TEST(ExtractIntoWord, AMegabyteTravelsInAHandfulOfCalls) {
    // 1 MiB of printable bytes 32 to 121 with no NUL, so only the piece size and the scan's pauses
    // split the inserts.
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(32 + i % 90);
    }
    TempFolder folder;
    auto const input = folder.write("big.txt", bytes);
    CurrentDirectory here(folder.path());
    ComApartment com;
    FakeWordSession word;
    FixedOptions const defaults;
    NullProgress progress;
    NullPump pump;
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status);
        ASSERT_TRUE(Extract(input, *started.document, {defaults, progress, pump}).status);
    }
    // One leading carriage return plus a character for each byte after the first 1536: 1 + 1048576
    // - 1536 = 1047041.
    EXPECT_EQ(word.text().size(), 1 + bytes.size() - 1536);
    auto const calls = word.callsOnceEnded();
    auto const inserts = std::count_if(calls.begin(), calls.end(), [](auto const& call) {
        return call.starts_with("Range.InsertAfter(");
    });
    // Pieces of 64 Ki characters, plus a cut wherever the scan paused for the window.
    EXPECT_LE(inserts, 64);
}

TEST(ExtractIntoWord, AFailingWordStopsTheScanClosesTheFileAndQuitsWord) {
    auto const bytes = sampleFile();
    TempFolder folder;
    auto const input = folder.write("sample.bin", bytes);
    CurrentDirectory here(folder.path());
    ComApartment com;
    // The third insert fails.
    FakeWordSession word(L"InsertAfter#3");
    FixedOptions const everything(false, false, false);
    RecordingProgress progress;
    NullPump pump;
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status);
        auto const result = Extract(input, *started.document, {everything, progress, pump});
        ASSERT_FALSE(result.status);
        EXPECT_EQ(result.status.error().code, ErrorCode::DocumentFailed);
        EXPECT_FALSE(heldOpen(input));
        // Progress is reset to 0 once the scan fails.
        EXPECT_EQ(progress.values.back(), 0);
    }
    auto const calls = word.callsOnceEnded();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Application.Visible=true"), 0);
    // The failing insert comes just before Quit, so no call follows the failure except Quit; 18 is
    // the length of "Range.InsertAfter(".
    EXPECT_EQ(calls[calls.size() - 2].substr(0, 18), "Range.InsertAfter(");
    EXPECT_EQ(calls.back(), "Application.Quit(0)");
}

TEST(ExtractIntoWord, TheProgramEndingDuringTheScanLeavesNoHiddenWord) {
    class EndOnSecondPass final : public EventPump {
      public:
        // The first pass continues; the second and every later one report the program ending.
        PumpResult processEvents() override {
            return ++passes >= 2 ? PumpResult::ProgramEnding : PumpResult::Continue;
        }
        int passes = 0;
    };
    auto const bytes = sampleFile();
    TempFolder folder;
    auto const input = folder.write("sample.bin", bytes);
    CurrentDirectory here(folder.path());
    ComApartment com;
    FakeWordSession word;
    FixedOptions const defaults;
    NullProgress progress;
    EndOnSecondPass pump;
    {
        auto started = WordDokuAnlegen(com);
        ASSERT_TRUE(started.status);
        auto const result = Extract(input, *started.document, {defaults, progress, pump});
        // The scan ends as ProgramEnding, and the unrevealed document then quits the server when
        // it is destroyed.
        EXPECT_EQ(result.end, ScanEnd::ProgramEnding);
    }
    auto const calls = word.callsOnceEnded();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Application.Visible=true"), 0);
    EXPECT_EQ(calls.back(), "Application.Quit(0)");
}

}  // namespace
}  // namespace lumvex
