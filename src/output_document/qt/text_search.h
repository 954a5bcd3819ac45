#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumvex {

class TextBuffer;

struct SearchOptions {
    bool matchCase = false;
    // A match counts only where no letter, digit or underscore touches it on either side.
    bool wholeWords = false;
    bool backward = false;
};

struct TextSpan {
    std::size_t position = 0;
    std::size_t length = 0;
};

// Every search and replacement in a document goes through these three, so that a
// faster way of the text model's own can take their place at one spot.

// Downward: the first match that starts at or after `from`. Upward: the last match
// that ends at or before `from`. No wrapping around.
std::optional<TextSpan> findInText(const TextBuffer& text, std::u16string_view needle,
                                   std::size_t from, SearchOptions options);

// Whether `span` holds a match of `needle` under `options` (direction aside).
bool isMatch(const TextBuffer& text, TextSpan span, std::u16string_view needle,
             SearchOptions options);

// All matches, front to back, without overlaps, replaced in one pass: the stretch from
// the first match to the end of the last one and what it becomes. Nothing when there is
// no match.
struct Replacement {
    TextSpan replaced;
    std::u16string with;
    std::size_t count = 0;
};
std::optional<Replacement> replaceAllInText(const TextBuffer& text, std::u16string_view needle,
                                            std::u16string_view replacement, SearchOptions options);

}  // namespace lumvex
