#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text_buffer.h"

namespace lumvex {

// What a search needs to know of characters: each UTF-16 unit's case-folded form, and
// whether it belongs to a word. The window fills it from Qt's character data; the
// model itself knows no more of Unicode than `basicCharacterClasses` gives.
struct CharacterClasses {
    std::array<char16_t, 65536> folded;
    std::bitset<65536> wordUnit;
};

// ASCII letters folded, letters, digits and '_' as word units: for tools and tests.
const CharacterClasses& basicCharacterClasses();

struct SearchOptions {
    bool matchCase = true;
    bool wholeWords = false;
    bool backward = false;
    const CharacterClasses* classes = nullptr;  // `basicCharacterClasses` when none
};

// The next match of `needle`: forward, the first that starts at `from` or later;
// backward, the last that ends at `from` or earlier. No wrapping around.
std::optional<std::size_t> findText(const TextBuffer& text, std::u16string_view needle,
                                    std::size_t from, const SearchOptions& options);

// Every match from the start on, in order and not overlapping.
std::vector<std::size_t> findAll(const TextBuffer& text, std::u16string_view needle,
                                 const SearchOptions& options);

// "Alle ersetzen": every match replaced in one pass, as one step to undo. Gives the
// number of replacements, or the error that left the text unchanged.
Status replaceAll(TextBuffer& text, std::u16string_view needle, std::u16string_view with,
                  const SearchOptions& options, std::size_t& replaced);

}  // namespace lumvex
