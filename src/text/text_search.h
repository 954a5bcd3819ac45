#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/task_control.h"
#include "text/text_buffer.h"
#include "text/text_snapshot.h"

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

// A search on a snapshot may run on another thread with a `TaskControl`: it counts there
// the units it has looked at (and, replacing, those it has written), and stops within a
// window of the text once asked to.

// The next match of `needle`: forward, the first that starts at `from` or later;
// backward, the last that ends at `from` or earlier. No wrapping around. A stopped
// search finds nothing.
std::optional<std::size_t> findText(const TextBuffer& text, std::u16string_view needle,
                                    std::size_t from, const SearchOptions& options);
std::optional<std::size_t> findText(const TextSnapshot& text, std::u16string_view needle,
                                    std::size_t from, const SearchOptions& options,
                                    TaskControl* control = nullptr);

// Whether a match of `needle` starts at `at`.
bool matchesAt(const TextBuffer& text, std::u16string_view needle, std::size_t at,
               const SearchOptions& options);

// Every match from the start on, in order and not overlapping.
std::vector<std::size_t> findAll(const TextBuffer& text, std::u16string_view needle,
                                 const SearchOptions& options);
std::vector<std::size_t> findAll(const TextSnapshot& text, std::u16string_view needle,
                                 const SearchOptions& options, TaskControl* control = nullptr);

// The text of a snapshot with every match replaced, made in one pass into a store of its
// own, on any thread: `TextBuffer::replaceWhole` then puts it in place of the text the
// snapshot was taken of. No store when there is no match or the search was stopped.
// Throws `std::bad_alloc`.
struct ReplacedText {
    std::size_t count = 0;
    std::shared_ptr<TextStore> text;
};
ReplacedText replaceAllIn(const TextSnapshot& text, std::u16string_view needle,
                          std::u16string_view with, const SearchOptions& options,
                          TaskControl* control = nullptr);

// "Alle ersetzen": every match replaced in one pass, as one step to undo. Gives the
// number of replacements, or the error that left the text unchanged.
Status replaceAll(TextBuffer& text, std::u16string_view needle, std::u16string_view with,
                  const SearchOptions& options, std::size_t& replaced);

}  // namespace lumvex
