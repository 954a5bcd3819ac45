#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "io/output_document.h"
#include "scan/extract.h"

namespace lumvex {

// The `CommonDialog1` role: lets the user pick one existing file, modal to the window.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // The confirmed path, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseFile() = 0;
};

// The scan of one file into a prepared document; on a window this is `Extract` with the
// window's options, progress bar and event pump.
class FileScan {
  public:
    virtual ~FileScan() = default;
    virtual ScanResult scan(const std::filesystem::path& path, OutputDocument& document) = 0;
    // Before the document is made: whether the file can be read at all, where making a
    // document is costly (a Word is started for it). Every file passes by default; the
    // scan reports what it cannot read.
    virtual Status checkReadable(const std::filesystem::path& /*path*/) {
        return Status::success();
    }
};

// Tells the user something in German without holding up a running scan.
class UserMessages {
  public:
    virtual ~UserMessages() = default;
    virtual void showError(const std::string& message) = 0;
    virtual void showBusy(const std::string& message) = 0;
};

enum class OpenOutcome {
    Revealed,       // the document was filled and shown
    Cancelled,      // the dialog was cancelled: nothing was created
    Busy,           // a scan was running already; it was left alone
    Failed,         // the user was told why; no hidden document is left
    ProgramEnding,  // the window closed during the scan; its document was discarded
};

// The German sentence for a second open command during a scan.
inline constexpr char kBusyMessage[] =
    "Es wird gerade eine Datei gelesen. Bitte warten Sie, bis das Lesen beendet ist.";

// The German sentence when more than one file comes at once (at start-up or in a drop):
// the open command takes one.
inline constexpr char kOneFileOnlyMessage[] = "Bitte geben Sie h\u00F6chstens eine Datei an.";

// "Öffne&n": dialog, new document, scan, in that order, one run at a time.
class OpenCommand {
  public:
    OpenCommand(FileDialog& dialog, DocumentFactory& factory, FileScan& scan,
                UserMessages& messages)
        : dialog(dialog), factory(factory), fileScan(scan), messages(messages) {}

    OpenOutcome run();
    // The same for a file named from outside (dropped on the window, given at start-up):
    // no dialog, the rest as after a confirmed choice.
    OpenOutcome runFor(const std::filesystem::path& path);
    // The same with another scan, such as the salvage mode's, one run at a time with the
    // others.
    OpenOutcome runFor(const std::filesystem::path& path, FileScan& scan);
    bool isRunning() const { return running; }

  private:
    OpenOutcome runOnce(std::optional<std::filesystem::path> path, FileScan& scan);

    FileDialog& dialog;
    DocumentFactory& factory;
    FileScan& fileScan;
    UserMessages& messages;
    bool running = false;
};

}  // namespace lumvex
