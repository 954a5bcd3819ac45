/*
 * Forwards each `OutputDocument` call to a target held either by reference or through `owned`,
 * with `document` as the one pointer every call goes through. After `discard`, `document` is null:
 * calls returning `Status` give back the stored reason, span calls give an empty span, and the
 * rest do nothing. `reveal` runs the optional hook just before the target reveals.
 */
#include "app/forwarding_document.h"

#include <type_traits>
#include <utility>

namespace lumvex {

// A method of `OutputDocument` that is not forwarded leaves this class abstract.
static_assert(!std::is_abstract_v<ForwardingDocument>,
              "ForwardingDocument must forward every method of OutputDocument");

ForwardingDocument::ForwardingDocument(OutputDocument& document, std::function<void()> beforeReveal)
    : document(&document), beforeReveal(std::move(beforeReveal)) {}

// `owned` is declared before `document`, so it already holds the target when
// `document(owned.get())` runs.
ForwardingDocument::ForwardingDocument(std::unique_ptr<OutputDocument> document,
                                       std::function<void()> beforeReveal)
    : owned(std::move(document)), document(owned.get()), beforeReveal(std::move(beforeReveal)) {}

Status ForwardingDocument::append(std::u16string_view text) {
    return document != nullptr ? document->append(text) : Status(*discarded);
}

std::span<char16_t> ForwardingDocument::roomAtEnd(std::size_t count) {
    // An empty span offers no room, so nothing the caller writes there reaches a discarded
    // document.
    return document != nullptr ? document->roomAtEnd(count) : std::span<char16_t>{};
}

Status ForwardingDocument::appendWritten(std::size_t written) {
    return document != nullptr ? document->appendWritten(written) : Status(*discarded);
}

void ForwardingDocument::expectMore(std::size_t units) {
    if (document != nullptr) {
        document->expectMore(units);
    }
}

std::span<std::uint8_t> ForwardingDocument::byteRoomAtEnd(std::size_t count) {
    return document != nullptr ? document->byteRoomAtEnd(count) : std::span<std::uint8_t>{};
}

Status ForwardingDocument::appendWrittenBytes(std::size_t written) {
    return document != nullptr ? document->appendWrittenBytes(written) : Status(*discarded);
}

void ForwardingDocument::expectMoreBytes(std::size_t bytes) {
    if (document != nullptr) {
        document->expectMoreBytes(bytes);
    }
}

void ForwardingDocument::setSource(const std::filesystem::path& file) {
    if (document != nullptr) {
        document->setSource(file);
    }
}

Status ForwardingDocument::reveal() {
    if (document == nullptr) {
        return *discarded;
    }
    // The hook runs only while a target is attached and before its reveal, so whatever it adds
    // comes first.
    if (beforeReveal) {
        beforeReveal();
    }
    return document->reveal();
}

void ForwardingDocument::showNote(const std::string& text) {
    if (document != nullptr) {
        document->showNote(text);
    }
}

void ForwardingDocument::offerSalvage(std::function<void()> salvage) {
    if (document != nullptr) {
        document->offerSalvage(std::move(salvage));
    }
}

// The reason is stored before the pointer is cleared; resetting `owned` destroys an owned target,
// while a borrowed one is only let go.
void ForwardingDocument::discard(Error reason) {
    discarded = std::move(reason);
    document = nullptr;
    owned.reset();
}

}  // namespace lumvex
