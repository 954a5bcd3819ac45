#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "text/piece_table.h"
#include "text/text_buffer.h"
#include "text/text_store.h"

namespace lumvex {

// Loads a document's text: the scan adds it at the end, batch by batch, and `finish`
// hands it over once as a `TextBuffer` to edit. UTF-16 and Windows-1252 bytes (one
// character each) go to a store of their own kind that grows by doubling, written in
// place where the caller can, so a gigabyte is copied about once in all; lines are
// indexed as the text comes.
class TextBuilder {
  public:
    TextBuilder() = default;
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    // Adds UTF-16 text at the end.
    void append(std::u16string_view more);
    // The same for text written in place: space for at least `count` units after the
    // text, then the first `written` of them appended.
    std::span<char16_t> room(std::size_t count);
    void appendWritten(std::size_t written);
    // The same for Windows-1252 bytes, which the text keeps as they are.
    void appendBytes(std::span<const std::uint8_t> more);
    std::span<std::uint8_t> byteRoom(std::size_t count);
    void appendWrittenBytes(std::size_t written);
    // A hint that about `count` more units (or bytes) are coming.
    void reserveMore(std::size_t count, TextStore::Kind kind = TextStore::Kind::Units) noexcept;
    // Everything above but the hint throws `std::bad_alloc` when memory runs out.

    // The text as loaded, with nothing to undo and as its save point; the builder is
    // empty afterwards.
    TextBuffer finish() &&;

  private:
    TextStore& storeOf(TextStore::Kind kind);
    void extend(std::size_t written);
    void keepCrLfTogether(Piece& piece);

    std::shared_ptr<TextStore> units;
    std::shared_ptr<TextStore> bytes;
    TextStore* filling = nullptr;  // where the last room was made
    PieceTable pieces;
};

}  // namespace lumvex
