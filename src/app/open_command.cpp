#include "app/open_command.h"

namespace lumvex {
namespace {

// Marks the command busy for exactly as long as one run lasts, however it ends.
class BusyScope {
  public:
    explicit BusyScope(bool& flag) : flag(flag) { flag = true; }
    ~BusyScope() { flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& flag;
};

}  // namespace

OpenOutcome OpenCommand::run() {
    return runOnce(std::nullopt, fileScan);
}

OpenOutcome OpenCommand::runFor(const std::filesystem::path& path) {
    return runOnce(path, fileScan);
}

OpenOutcome OpenCommand::runFor(const std::filesystem::path& path, FileScan& scan) {
    return runOnce(path, scan);
}

// `path` is the file to open, or nothing to ask the user for one.
OpenOutcome OpenCommand::runOnce(std::optional<std::filesystem::path> path, FileScan& scan) {
    if (running) {
        // A nested run would replace the document under the running scan.
        messages.showBusy(kBusyMessage);
        return OpenOutcome::Busy;
    }
    BusyScope const busy(running);
    if (!path) {
        path = dialog.chooseFile();
    }
    if (!path || path->empty()) {
        return OpenOutcome::Cancelled;
    }
    auto created = factory.createDocument();
    if (!created.status || !created.document) {
        messages.showError(created.status.error().message());
        return OpenOutcome::Failed;
    }
    created.document->setSource(*path);
    // The document is discarded when `created` goes out of scope unless the scan revealed it.
    auto const result = scan.scan(*path, *created.document);
    if (result.end == ScanEnd::ProgramEnding) {
        return OpenOutcome::ProgramEnding;
    }
    if (!result.status) {
        messages.showError(result.status.error().message());
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Revealed;
}

}  // namespace lumvex
