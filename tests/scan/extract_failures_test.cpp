/*
 * Tests that scan failures (a missing path, an empty name, a folder, a failing document append, a
 * program-ending pump result and a failing read) come back as an error status with a code and a
 * German message, and that the document is not revealed after them. ScanHarness drives a whole
 * scan from a path and records the document text, reveal calls, pump passes and progress values.
 * The read-failure case instead wires MemorySource, DocumentWriter and scanBytes by hand. The last
 * test checks Error::message formatting on its own.
 */
#include <gtest/gtest.h>

#include "memory_source.h"
#include "scan/byte_scan.h"
#include "scan/document_writer.h"
#include "scan_harness.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

TEST(ExtractFailures, MissingFileIsAnErrorAndCreatesNothing) {
    TempDir dir;
    ScanHarness scan;
    // The path lies in a fresh temporary folder and is never written, so the open must fail; the
    // exists check below shows that a failed scan does not create the file.
    auto const missing = dir.path() / "fehlt.bin";
    auto const result = scan.run(missing);
    ASSERT_FALSE(result.status.ok());
    EXPECT_EQ(result.status.error().code, ErrorCode::OpenFailed);
    auto const message = result.status.error().message();
    EXPECT_NE(message.find("konnte nicht ge\u00F6ffnet werden"), std::string::npos) << message;
    EXPECT_NE(message.find("fehlt.bin"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Zero reveal calls means a failed open never gets as far as showing output.
    EXPECT_EQ(scan.document.revealCalls, 0u);
}

TEST(ExtractFailures, EmptyNameIsAnError) {
    TempDir dir;
    ScanHarness scan;
    // An empty path reports the same OpenFailed code as a missing file, not a separate one.
    auto const result = scan.run({});
    ASSERT_FALSE(result.status.ok());
    EXPECT_EQ(result.status.error().code, ErrorCode::OpenFailed);
}

TEST(ExtractFailures, FolderIsRefused) {
    TempDir dir;
    ScanHarness scan;
    // The folder itself exists, yet it gives IsFolder rather than OpenFailed.
    auto const result = scan.run(dir.path());
    ASSERT_FALSE(result.status.ok());
    EXPECT_EQ(result.status.error().code, ErrorCode::IsFolder);
    EXPECT_NE(result.status.error().message().find("ist ein Ordner"), std::string::npos);
    EXPECT_EQ(scan.document.revealCalls, 0u);
}

TEST(ExtractFailures, DocumentFailureStopsTheScanWithoutReveal) {
    TempDir dir;
    ScanHarness scan;
    scan.options = {false, true, true};
    scan.pacing = ScanHarness::everyByte();
    // everyByte pacing makes each byte its own step, so failing the second append leaves exactly
    // the first 'a' in the document text.
    scan.document.failAppendAt = 2;
    auto const result = scan.run(dir.write("text.txt", std::string(50, 'a')));
    ASSERT_FALSE(result.status.ok());
    EXPECT_EQ(result.status.error().code, ErrorCode::DocumentFailed);
    EXPECT_EQ(scan.document.text, u"a");
    EXPECT_EQ(scan.document.revealCalls, 0u);
    EXPECT_EQ(scan.progressValues.back(), 0) << "the bar is left empty after a failure";
}

TEST(ExtractFailures, ProgramEndingStopsAtOnceWithoutReveal) {
    struct Case {
        const char* name;
        std::size_t endAtPass;
        std::size_t expectedText;
    };
    // endAtPass is the zero-based pass whose pump returns ProgramEnding, and that pass is still
    // recorded, so passes.size() is endAtPass + 1. With one byte per pass, ending at pass 3 leaves
    // 3 bytes. Ending at pass 11 leaves all 10 bytes, because the 10-byte file has already been
    // read and closed by then.
    for (auto const& c : {Case{"before the scan", 0, 0}, Case{"after the third byte", 3, 3},
                          Case{"after the file is closed", 11, 10}}) {
        TempDir dir;
        ScanHarness scan;
        scan.options = {false, false, false};
        scan.pacing = ScanHarness::everyByte();
        scan.onPump = [&](std::size_t pass, FixedOptions&) {
            return pass == c.endAtPass ? PumpResult::ProgramEnding : PumpResult::Continue;
        };
        auto const result = scan.run(dir.write("ten.bin", std::string(10, 'x')));
        // Program ending is not an error: the status stays ok and the stop shows only in
        // result.end.
        EXPECT_TRUE(result.status.ok()) << c.name;
        EXPECT_EQ(result.end, ScanEnd::ProgramEnding) << c.name;
        EXPECT_EQ(scan.passes.size(), c.endAtPass + 1) << c.name;
        EXPECT_EQ(scan.document.text.size(), c.expectedText) << c.name;
        EXPECT_EQ(scan.document.revealCalls, 0u) << c.name;
    }
}

TEST(ExtractFailures, ReadFailingHalfwayReachesTheCaller) {
    std::vector<std::uint8_t> const bytes(100, 'r');
    MemorySource source(bytes, 10);
    // failRead makes a read fail partway through the 100 bytes. The null progress and pump keep
    // the source and the writer as the only parts that can fail.
    source.failRead = 3;
    RecordingDocument document;
    DocumentWriter output(document, windows1252Table());
    FixedOptions options{false, true, true};
    NullProgress progress;
    NullPump pump;
    auto const outcome = scanBytes(source, output, {options, progress, pump});
    ASSERT_FALSE(outcome.status.ok());
    EXPECT_EQ(outcome.status.error().code, ErrorCode::ReadFailed);
    EXPECT_NE(outcome.status.error().message().find("konnte nicht gelesen werden"),
              std::string::npos);
}

TEST(ErrorMessages, SystemErrorsInGerman) {
    struct Case {
        Error error;
        const char* expected;
    };
    // Each case pairs an Error built from a code, a file and a reason with its full expected text.
    // The file name is wrapped in German low and high quotes, and the reason follows a colon and
    // ends with a period. The IsFolder case has an empty reason, and its message has no reason
    // clause.
    for (auto const& c : {
             Case{{ErrorCode::OpenFailed, "a.bin", "Zugriff verweigert"},
                  "Die Datei \u201Ea.bin\u201C konnte nicht ge\u00F6ffnet werden: Zugriff "
                  "verweigert."},
             Case{{ErrorCode::IsFolder, "/tmp", ""},
                  "\u201E/tmp\u201C ist ein Ordner und keine Datei."},
             Case{{ErrorCode::CleanupFailed, "Extract.txt", "Zugriff verweigert"},
                  "Die Datei \u201EExtract.txt\u201C konnte nicht gel\u00F6scht werden: Zugriff "
                  "verweigert."},
         }) {
        EXPECT_EQ(c.error.message(), c.expected);
    }
}

}  // namespace
}  // namespace lumvex::testing
