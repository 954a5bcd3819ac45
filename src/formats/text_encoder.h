#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/text_encoding.h"

namespace lumvex {

// Turns UTF-16 text into the bytes of a plain-text file part by part, so that a large
// document is written in blocks and never held whole in a second form. A surrogate pair
// may be split between two parts. Counts what the format cannot hold as it goes.
class TextEncoder {
  public:
    // At most this many bytes come out per unit put in (plus `kFinishBytes` at the end).
    static constexpr std::size_t kBytesPerUnit = 3;
    static constexpr std::size_t kFinishBytes = 3;

    // `format` is one of the plain-text formats.
    explicit TextEncoder(SaveFormat format) : format(format) {}

    // Writes the bytes for `text` to `out`, which has room for
    // `kBytesPerUnit * text.size() + kFinishBytes`; returns the end of what it wrote.
    char* encode(std::u16string_view text, char* out);
    // The same for text kept as Windows-1252 bytes, one a character: copied as they are
    // for Windows-1252, by table for UTF-8.
    char* encode(std::span<const std::uint8_t> bytes, char* out);
    // What a high surrogate left waiting at the end becomes.
    char* finish(char* out);

    // The characters so far that came out as a replacement character.
    std::size_t unsavable() const { return lost; }

  private:
    char* encodeUtf8(std::u16string_view text, char* out);
    char* encodeAnsi(std::u16string_view text, char* out);

    SaveFormat format;
    char16_t waiting = 0;  // a high surrogate whose partner may start the next part
    std::size_t lost = 0;
};

// Counts the characters that a format cannot hold, part by part, without encoding: what
// the user is asked about before a save writes anything.
class UnsavableCounter {
  public:
    explicit UnsavableCounter(SaveFormat format) : format(format) {}

    void count(std::u16string_view text);
    void count(std::span<const std::uint8_t> bytes);
    // The total, with a high surrogate left waiting at the end.
    std::size_t finish();

  private:
    bool holds(char32_t code) const;

    SaveFormat format;
    char16_t waiting = 0;
    std::size_t lost = 0;
};

}  // namespace lumvex
