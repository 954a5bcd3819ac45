#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex {

// The document that receives the extracted text: a new word-processor document,
// hidden until it is revealed.
//
// Destroying a document that was never revealed discards it (a hidden Word is told
// to quit without saving); a revealed one belongs to the user and is left alone.
class OutputDocument {
  public:
    virtual ~OutputDocument() = default;

    // Appends text after everything appended before. The scan hands text in batches;
    // a batch may hold any character, U+0000 included.
    virtual Status append(std::u16string_view text) = 0;

    // Documents that keep their text in memory can take it without a batch in between:
    // `roomAtEnd` returns space for at least `count` units after the text, the scan
    // converts into its start, and `appendWritten` appends the first `written` units of
    // it as `append` would. The room is valid until the next call on the document.
    // An empty room (the default) means the document takes text through `append` only.
    virtual std::span<char16_t> roomAtEnd(std::size_t /*count*/) { return {}; }
    virtual Status appendWritten(std::size_t /*written*/) { return Status::success(); }

    // A hint that about `units` more are coming, so storage can be set aside at once.
    virtual void expectMore(std::size_t /*units*/) {}

    // Documents that can keep text as Windows-1252 bytes, one a character, take the kept
    // bytes of a scan through that code page as they are, without widening them:
    // `byteRoomAtEnd` and `appendWrittenBytes` work as `roomAtEnd` and `appendWritten`,
    // and `expectMoreBytes` as `expectMore`. The text is the same as if the bytes had
    // been converted and appended. An empty room (the default) means no bytes.
    virtual std::span<std::uint8_t> byteRoomAtEnd(std::size_t /*count*/) { return {}; }
    virtual Status appendWrittenBytes(std::size_t /*written*/) { return Status::success(); }
    virtual void expectMoreBytes(std::size_t bytes) { expectMore(bytes); }

    // Shows the document to the user.
    virtual Status reveal() = 0;

    // Before the first append: the file the text comes from, for documents that propose
    // a place to save it (its folder). Others ignore it.
    virtual void setSource(const std::filesystem::path& /*file*/) {}

    // After the reveal: a German line on how the text came about (UTF-8), for documents
    // that have a place to show it, such as a status bar. Others ignore it.
    virtual void showNote(const std::string& /*text*/) {}

    // After the note, when the scan kept nothing or a NUL ended it near its start:
    // documents that can offer to read the file again in the salvage mode do so, and call
    // `salvage` when the user asks for it. Others ignore it.
    virtual void offerSalvage(std::function<void()> /*salvage*/) {}
};

struct CreatedDocument {
    std::unique_ptr<OutputDocument> document;  // null when `status` failed
    Status status;
};

// The `WordDokuAnlegen` role: a new, hidden document holding one empty paragraph.
class DocumentFactory {
  public:
    virtual ~DocumentFactory() = default;
    virtual CreatedDocument createDocument() = 0;
};

}  // namespace lumvex
