#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumvex {

enum class SaveFormat {
    Utf8Text,      // plain text, UTF-8 without a byte order mark
    AnsiText,      // plain text, Windows-1252
    OpenDocument,  // OpenDocument text (.odt)
};

// How many characters of `text` the format cannot hold. They are saved as a
// replacement character ("?" in Windows-1252, U+FFFD otherwise), so the user is asked first.
std::size_t countUnsavable(std::u16string_view text, SaveFormat format);

// The text as the bytes of a file in `format`.
std::string encodeForSave(std::u16string_view text, SaveFormat format);

// Helpers shared with the OpenDocument writer.
void appendUtf8(std::string& out, char32_t code);
bool isHighSurrogate(char16_t c);
bool isLowSurrogate(char16_t c);

}  // namespace lumvex
