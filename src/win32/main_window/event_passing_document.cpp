#include "win32/main_window/event_passing_document.h"

#include <chrono>

#include "app/forwarding_document.h"
#include "win32/word/insert_pieces.h"

namespace lumvex {
namespace {

class EventPassingDocument final : public ForwardingDocument {
  public:
    EventPassingDocument(std::unique_ptr<OutputDocument> document, EventPump& pump,
                         const ScanPacing& pacing)
        : ForwardingDocument(std::move(document)), pump(pump), pacing(pacing) {}

    // A pass falls due when the next call, if it takes as long as the last one, would
    // end past the interval: so a gap is about the interval, not the interval plus a call.
    Status append(std::u16string_view text) override {
        using Clock = std::chrono::steady_clock;
        auto lastPass = Clock::now();
        while (!text.empty() && !ending) {
            // One call into Word: a NUL alone, or the run up to the next NUL.
            auto const length = nextInsertPiece(text, text.size());
            auto const callStart = Clock::now();
            if (auto status = ForwardingDocument::append(text.substr(0, length)); !status) {
                return status;
            }
            text.remove_prefix(length);
            auto const now = Clock::now();
            if (!text.empty() && (now - lastPass) + (now - callStart) >= pacing.pumpInterval) {
                ending = pump.processEvents() == PumpResult::ProgramEnding;
                lastPass = Clock::now();
            }
        }
        return Status::success();
    }
    Status reveal() override {
        if (ending) {
            return Error{ErrorCode::DocumentFailed, {}, "Das Programm wird beendet."};
        }
        return ForwardingDocument::reveal();
    }
    // All text goes through `append`, where the calls are paced.
    std::span<char16_t> roomAtEnd(std::size_t /*count*/) override { return {}; }

  private:
    EventPump& pump;
    const ScanPacing& pacing;
    bool ending = false;
};

}  // namespace

CreatedDocument EventPassingDocuments::createDocument() {
    auto created = factory.createDocument();
    if (!created.status || !created.document) {
        return created;
    }
    return {std::make_unique<EventPassingDocument>(std::move(created.document), pump, pacing),
            Status::success()};
}

}  // namespace lumvex
