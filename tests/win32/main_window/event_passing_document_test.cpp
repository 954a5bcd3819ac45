/*
 * Tests EventPassingDocuments, which wraps a document factory so that the documents it creates let
 * the event pump run between document calls. LoggedDocuments hands out LoggedDocument objects that
 * forward to one shared RecordingDocument. They log each append ("NUL" for a single NUL character,
 * "run" otherwise) and each reveal into the same CallLog in which CountingPump logs its passes.
 * The tests read the interleaving of calls and passes from that log. Each scan writes the bytes
 * into a temporary folder and runs Extract on the wrapped document, with all options off and a
 * pacing that leaves every pass to the wrapper.
 */
#include "win32/main_window/event_passing_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/forwarding_document.h"
#include "recording_document.h"
#include "scan/extract.h"
#include "temp_folder.h"

namespace lumvex {
namespace {

using namespace lumvex::testing;

// One log for the calls into the document and the event passes, in the order they came.
using CallLog = std::vector<std::string>;

class LoggedDocument final : public ForwardingDocument {
  public:
    LoggedDocument(CallLog& log, RecordingDocument& recorded)
        : ForwardingDocument(recorded), log(log) {}
    Status append(std::u16string_view text) override {
        // The NUL is compared as a view of explicit length 1, because a view built from u"\0"
        // alone would be empty.
        log.push_back(text == std::u16string_view(u"\0", 1) ? "NUL" : "run");
        return ForwardingDocument::append(text);
    }
    Status reveal() override {
        log.push_back("reveal");
        return ForwardingDocument::reveal();
    }

  private:
    CallLog& log;
};

class LoggedDocuments final : public DocumentFactory {
  public:
    explicit LoggedDocuments(CallLog& log) : log(log) {}
    CreatedDocument createDocument() override {
        // Every document created records into the one `recorded`, so tests read the text there.
        return {std::make_unique<LoggedDocument>(log, recorded), Status::success()};
    }
    RecordingDocument recorded;

  private:
    CallLog& log;
};

// Logs its passes; from pass `endingFrom` on it says that the program ends, as the
// window's pump keeps saying once it was closed.
class CountingPump final : public EventPump {
  public:
    CountingPump(CallLog& log, std::size_t endingFrom) : log(log), endingFrom(endingFrom) {}
    PumpResult processEvents() override {
        log.push_back("pass");
        // With endingFrom set to SIZE_MAX no pass ever ends the program. With 100, passes 1 to 99
        // continue and pass 100 on returns ProgramEnding.
        return ++passes >= endingFrom ? PumpResult::ProgramEnding : PumpResult::Continue;
    }
    std::size_t passes = 0;

  private:
    CallLog& log;
    std::size_t endingFrom;
};

std::size_t countOf(const CallLog& log, const std::string& entry) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

class EventPassingDocumentsTest : public ::testing::Test {
  protected:
    ScanResult scan(std::span<const std::uint8_t> bytes, std::size_t endingFrom) {
        auto const input = folder.write("eingabe.bin", bytes);
        // A new pump is made for each scan. It lives in the fixture because both the wrapper and
        // Extract refer to it while the scan runs.
        pump = std::make_unique<CountingPump>(log, endingFrom);
        EventPassingDocuments documents(logged, *pump, pacing);
        auto created = documents.createDocument();
        EXPECT_TRUE(created.status);
        return Extract(input, *created.document, {allOff, progress, *pump}, pacing);
    }

    TempFolder folder;
    CurrentDirectory here{folder.path()};
    FixedOptions const allOff{false, false, false};
    RecordingProgress progress;
    CallLog log;
    LoggedDocuments logged{log};
    std::unique_ptr<CountingPump> pump;
    // An event pass is due after every call; the scan itself would pass events only
    // once, after the whole file, which fits in one slice.
    ScanPacing const pacing{std::chrono::nanoseconds(0), 1 << 20, 1 << 20};
};

TEST_F(EventPassingDocumentsTest, PassesEventsBetweenTheCallsOfALongNulRun) {
    std::vector<std::uint8_t> const nuls(3000, 0);
    // SIZE_MAX, so no pass ends the program and all 3000 NULs are sent.
    auto const result = scan(nuls, SIZE_MAX);
    ASSERT_TRUE(result.status) << result.status.error().message();
    EXPECT_EQ(result.end, ScanEnd::Finished);
    EXPECT_EQ(logged.recorded.text, std::u16string(3000, u'\0'));
    EXPECT_EQ(countOf(log, "NUL"), 3000u);
    // No two NULs are next to each other in the log, so at least one pass came between any two NUL
    // calls.
    for (std::size_t i = 1; i < log.size(); ++i) {
        ASSERT_FALSE(log[i - 1] == "NUL" && log[i] == "NUL") << "no event pass before call " << i;
    }
    EXPECT_EQ(log.back(), "reveal");
}

TEST_F(EventPassingDocumentsTest, SendsTheRunsBetweenNulsInOneCallEach) {
    std::vector<std::uint8_t> const bytes = {'a', 'b', 0, 0, 'c', 'd', 'e', 0, 'f'};
    auto const result = scan(bytes, SIZE_MAX);
    ASSERT_TRUE(result.status) << result.status.error().message();
    EXPECT_EQ(logged.recorded.text, std::u16string(u"ab\0\0cde\0f", 9));
    CallLog calls;
    std::copy_if(log.begin(), log.end(), std::back_inserter(calls),
                 [](auto const& entry) { return entry != "pass"; });
    // Each run of text between NULs arrives in one call, and each NUL in its own call.
    EXPECT_EQ(calls, (CallLog{"run", "NUL", "NUL", "run", "NUL", "run", "reveal"}));
}

TEST_F(EventPassingDocumentsTest, StopsSendingOnceAnEventPassEndsTheProgram) {
    std::vector<std::uint8_t> const nuls(3000, 0);
    auto const result = scan(nuls, 100);
    EXPECT_EQ(result.end, ScanEnd::ProgramEnding);
    // The first pass comes before the scan, then one after every NUL.
    EXPECT_EQ(countOf(log, "NUL"), 99u);
    // Ending the program also skips the reveal.
    EXPECT_EQ(countOf(log, "reveal"), 0u);
}

}  // namespace
}  // namespace lumvex
