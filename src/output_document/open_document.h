#pragma once

#include <string>
#include <string_view>

namespace lumvex {

// Whether XML 1.0, and so an OpenDocument file, can hold the character.
bool xmlHolds(char32_t code);

// A complete OpenDocument text file: one paragraph per line, runs of spaces and tabs
// kept, characters that XML cannot hold replaced by U+FFFD.
std::string openDocumentFile(std::u16string_view text);

}  // namespace lumvex
