#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"
#include "io/output_document.h"

namespace lumvex {

// A document that passes every call on to another one. A window puts it between the scan
// and the document where it needs a word in before the document is shown (the busy note
// goes first), or where it must be able to let go of a hidden document while its scan
// still runs. Subclasses override what they change and call on here for the rest.
//
// Every method of `OutputDocument` is pure, and this class must not be abstract (checked
// where it is defined): a method added there and not forwarded here stops the build.
class ForwardingDocument : public OutputDocument {
  public:
    // Forwards to `document`, which must outlive this one.
    explicit ForwardingDocument(OutputDocument& document,
                                std::function<void()> beforeReveal = nullptr);
    // Forwards to `document` and owns it.
    explicit ForwardingDocument(std::unique_ptr<OutputDocument> document,
                                std::function<void()> beforeReveal = nullptr);
    ForwardingDocument(const ForwardingDocument&) = delete;
    ForwardingDocument& operator=(const ForwardingDocument&) = delete;

    // The text sink.
    Status append(std::u16string_view text) override;
    std::span<char16_t> roomAtEnd(std::size_t count) override;
    Status appendWritten(std::size_t written) override;
    void expectMore(std::size_t units) override;
    std::span<std::uint8_t> byteRoomAtEnd(std::size_t count) override;
    Status appendWrittenBytes(std::size_t written) override;
    void expectMoreBytes(std::size_t bytes) override;

    // The presentation.
    void setSource(const std::filesystem::path& file) override;
    // Runs `beforeReveal`, then shows the document.
    Status reveal() override;
    void showNote(const std::string& text) override;
    void offerSalvage(std::function<void()> salvage) override;

    // Lets go of the document at once (an owned one is destroyed, and so discarded if it
    // was never shown). From then on nothing reaches it: calls that can fail fail with
    // `reason`, the others do nothing.
    void discard(Error reason);

  private:
    std::unique_ptr<OutputDocument> owned;
    OutputDocument* document;
    std::function<void()> beforeReveal;
    std::optional<Error> discarded;
};

}  // namespace lumvex
