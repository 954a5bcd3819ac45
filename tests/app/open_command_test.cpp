#include "app/open_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_document.h"

namespace lumvex {
namespace {

using testing::RecordingDocument;

// Every stand-in writes what it was asked into one shared log, so the order shows.
struct Log {
    // Entries are plain tags such as "dialog", or a tag with its argument such as "scan <path>" or
    // "error <message>". Tests compare the whole vector, so both order and count matter.
    std::vector<std::string> calls;
};

// Returns `answer` unchanged, so a test models a cancelled dialog with nullopt and an empty choice
// with "".
class StandInDialog final : public FileDialog {
  public:
    explicit StandInDialog(Log& log) : log(log) {}
    std::optional<std::filesystem::path> chooseFile() override {
        log.calls.push_back("dialog");
        return answer;
    }
    Log& log;
    // Most expected logs assume this default path.
    std::optional<std::filesystem::path> answer = "/data/input.bin";
};

class StandInFactory final : public DocumentFactory {
  public:
    explicit StandInFactory(Log& log) : log(log) {}
    // Logs "create" before looking at `failure`, so a failed creation still shows that it was
    // attempted. On failure it returns a null document with the error; otherwise it counts the new
    // document in `alive`.
    CreatedDocument createDocument() override {
        log.calls.push_back("create");
        if (failure) {
            return {nullptr, *failure};
        }
        // The document keeps a reference to this factory and decrements `alive` when destroyed, so
        // the factory must outlive every document it hands out.
        auto document = std::make_unique<TrackedDocument>(*this);
        ++alive;
        return {std::move(document), Status::success()};
    }

    // Counts the documents still held, so a discarded one shows.
    struct TrackedDocument final : RecordingDocument {
        explicit TrackedDocument(StandInFactory& owner) : owner(owner) {}
        ~TrackedDocument() override { --owner.alive; }
        void setSource(const std::filesystem::path& file) override {
            owner.sources.push_back(file.string());
        }
        StandInFactory& owner;
    };

    Log& log;
    std::optional<Error> failure;
    // Goes up on each successful creation and down on each destruction; 0 after a run means the
    // command destroyed the document.
    int alive = 0;
    std::vector<std::string> sources;  // what each document was told it is read from
};

class StandInScan final : public FileScan {
  public:
    explicit StandInScan(Log& log) : log(log) {}
    // The hook runs after logging and before the scan returns, so any nested run happens while the
    // outer scan is still in progress.
    ScanResult scan(const std::filesystem::path& path, OutputDocument& document) override {
        log.calls.push_back("scan " + path.string());
        if (during) {
            during();  // what the user does inside the scan's event passes
        }
        (void)document.append(u"text");
        // The default-constructed result leads the command to Revealed, as the first test shows.
        return result;
    }
    Status checkReadable(const std::filesystem::path& path) override {
        log.calls.push_back("check " + path.string());
        // Logs the check even when it fails, so the error can be seen to follow it directly.
        return unreadable ? Status(*unreadable) : Status::success();
    }
    Log& log;
    ScanResult result;
    std::optional<Error> unreadable;
    std::function<void()> during;
};

class StandInMessages final : public UserMessages {
  public:
    explicit StandInMessages(Log& log) : log(log) {}
    void showError(const std::string& message) override { log.calls.push_back("error " + message); }
    void showBusy(const std::string& message) override { log.calls.push_back("busy " + message); }
    Log& log;
};

class OpenCommandTest : public ::testing::Test {
  protected:
    Log log;
    StandInDialog dialog{log};
    StandInFactory factory{log};
    StandInScan scan{log};
    StandInMessages messages{log};
    OpenCommand command{dialog, factory, scan, messages};
};

TEST_F(OpenCommandTest, RunsDialogThenDocumentThenScan) {
    EXPECT_EQ(command.run(), OpenOutcome::Revealed);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"dialog", "check /data/input.bin", "create",
                                                   "scan /data/input.bin"}));
    // Shows that the document was told the path the dialog returned.
    EXPECT_EQ(factory.sources, std::vector<std::string>{"/data/input.bin"});
    EXPECT_FALSE(command.isRunning());
}

// Both a missing choice and an empty path stop right after the dialog. The log is cleared on each
// pass because the fixture is shared by both cases.
TEST_F(OpenCommandTest, CancelledOrEmptyChoiceCreatesNothing) {
    for (auto const& answer :
         {std::optional<std::filesystem::path>{}, std::optional<std::filesystem::path>{""}}) {
        log.calls.clear();
        dialog.answer = answer;
        EXPECT_EQ(command.run(), OpenOutcome::Cancelled);
        EXPECT_EQ(log.calls, std::vector<std::string>{"dialog"});
    }
}

TEST_F(OpenCommandTest, SecondOpenDuringScanIsToldBusyAndLeavesScanAlone) {
    OpenOutcome nested{};
    // The nested run happens inside the outer scan. Its log shows only the busy message and no
    // "dialog" entry, so the busy check comes before the dialog.
    scan.during = [&] { nested = command.run(); };
    EXPECT_EQ(command.run(), OpenOutcome::Revealed);
    EXPECT_EQ(nested, OpenOutcome::Busy);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"dialog", "check /data/input.bin", "create",
                                                   "scan /data/input.bin",
                                                   std::string("busy ") + kBusyMessage}));
    // The next run after the scan is accepted again.
    EXPECT_EQ(command.run(), OpenOutcome::Revealed);
}

// A file named from outside skips the dialog and is refused like any second run while
// a scan is going on.
TEST_F(OpenCommandTest, FileNamedFromOutsideOpensWithoutTheDialog) {
    OpenOutcome nested{};
    // The nested call uses runFor as well, so the busy refusal applies to it too.
    scan.during = [&] { nested = command.runFor("/data/dropped.txt"); };
    EXPECT_EQ(command.runFor("/data/given.txt"), OpenOutcome::Revealed);
    EXPECT_EQ(nested, OpenOutcome::Busy);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"check /data/given.txt", "create", "scan /data/given.txt",
                                        std::string("busy ") + kBusyMessage}));
    scan.during = nullptr;
    // An empty name is Cancelled without any call, so the log keeps its four entries.
    EXPECT_EQ(command.runFor(""), OpenOutcome::Cancelled);
    EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(OpenCommandTest, UnreadableFileIsReportedBeforeAnyDocumentIsMade) {
    // The message wraps the escaped path in German quotes and appends the reason, ending with a
    // full stop. No "create" follows the check.
    scan.unreadable = Error{ErrorCode::OpenFailed, "/data/input.bin", "Datei nicht gefunden"};
    EXPECT_EQ(command.run(), OpenOutcome::Failed);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"dialog", "check /data/input.bin",
                                        "error Die Datei \u201E/data/input.bin\u201C konnte nicht "
                                        "ge\u00F6ffnet werden: Datei nicht gefunden."}));
    EXPECT_FALSE(command.isRunning());
}

TEST_F(OpenCommandTest, DocumentThatCannotBeCreatedIsReportedAndNoScanRuns) {
    // With no file name in the Error, the message is the reason alone.
    factory.failure = Error{ErrorCode::DocumentFailed, {}, "Kein Dokument."};
    EXPECT_EQ(command.run(), OpenOutcome::Failed);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"dialog", "check /data/input.bin", "create",
                                                   "error Kein Dokument."}));
    EXPECT_FALSE(command.isRunning());
}

TEST_F(OpenCommandTest, FailedScanIsReportedAndItsHiddenDocumentDiscarded) {
    // The scan itself finished but carries an error, which still counts as Failed.
    scan.result = {ScanEnd::Finished,
                   Error{ErrorCode::OpenFailed, "/data/input.bin", "Zugriff verweigert"},
                   {}};
    EXPECT_EQ(command.run(), OpenOutcome::Failed);
    EXPECT_EQ(log.calls.back(),
              "error Die Datei \u201E/data/input.bin\u201C konnte nicht ge\u00F6ffnet werden: "
              "Zugriff verweigert.");
    // The document that was made for the failed scan has been destroyed.
    EXPECT_EQ(factory.alive, 0);
}

TEST_F(OpenCommandTest, ProgramEndingDuringScanDiscardsTheDocumentSilently) {
    scan.result = {ScanEnd::ProgramEnding, Status::success(), {}};
    // The program ending is not an error: the log keeps dialog, check, create and scan with no
    // message, and the document is still destroyed.
    EXPECT_EQ(command.run(), OpenOutcome::ProgramEnding);
    EXPECT_EQ(log.calls.size(), 4u);  // no message
    EXPECT_EQ(factory.alive, 0);
}

}  // namespace
}  // namespace lumvex
