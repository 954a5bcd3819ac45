#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"

namespace lumvex {

// Where a reading puts its text, in file order: UTF-16 units in batches, or written
// straight into room at the end of the text where the document keeps it in memory.
class TextSink {
  public:
    virtual ~TextSink() = default;

    // Appends text after everything appended before. A batch may hold any character,
    // U+0000 included.
    virtual Status append(std::u16string_view text) = 0;

    // Room for at least `count` units after the text: the reading converts into its start,
    // and `appendWritten` appends the first `written` units of it as `append` would. The
    // room is valid until the next call on the sink. An empty room means that the sink
    // takes text through `append` only.
    virtual std::span<char16_t> roomAtEnd(std::size_t count) = 0;
    virtual Status appendWritten(std::size_t written) = 0;

    // A hint that about `units` more are coming, so storage can be set aside at once.
    virtual void expectMore(std::size_t units) = 0;

    // Sinks that keep text as Windows-1252 bytes, one a character, take the kept bytes of a
    // scan through that code page as they are, without widening them: the same as if the
    // bytes had been converted and appended. An empty room means no bytes.
    virtual std::span<std::uint8_t> byteRoomAtEnd(std::size_t count) = 0;
    virtual Status appendWrittenBytes(std::size_t written) = 0;
    virtual void expectMoreBytes(std::size_t bytes) = 0;
};

}  // namespace lumvex
