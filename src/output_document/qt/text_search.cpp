/*
 * Finds, checks and replaces all matches of a UTF-16 needle in a TextBuffer's text, using a
 * Horspool search over single code units. Each public call builds a fresh Matcher from the needle
 * and options. The Matcher folds the needle, builds a shift table for the chosen direction, and
 * then slides a window over the buffer's text. matchesAt makes the exact comparison and the
 * whole-word test, and the shift table only decides how far the window moves after a window is
 * rejected.
 */
#include "output_document/qt/text_search.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "output_document/text_buffer.h"

namespace lumvex {
namespace {

// '_' counts as part of a word alongside any letter or number, so "a_b" holds no word boundary
// inside it.
bool isWordUnit(char16_t unit) {
    return unit == u'_' || QChar(unit).isLetterOrNumber();
}

// Compares unit by unit, folded when case does not matter. Simple case folding keeps
// one unit per unit, so a match has the needle's length and positions stay exact.
class Matcher {
  public:
    Matcher(std::u16string_view needle, SearchOptions options) : options(options) {
        if (!options.matchCase) {
            // A table of all 65536 units, each mapped to its simple case fold; a fold that leaves
            // the basic plane keeps the unit as it is, so every entry stays one unit. An empty
            // table means case matters and units compare as they are.
            fold.resize(0x10000);
            for (std::uint32_t c = 0; c < 0x10000; ++c) {
                auto const folded = QChar::toCaseFolded(c);
                fold[c] =
                    folded < 0x10000 ? static_cast<char16_t>(folded) : static_cast<char16_t>(c);
            }
        }
        pattern.reserve(needle.size());
        for (auto unit : needle) {
            pattern.push_back(folded(unit));
        }
        // Horspool shifts, keyed by the unit under the window's last (downward) or first
        // (upward) place.
        auto const m = static_cast<std::uint32_t>(pattern.size());
        // A unit absent from the pattern slides the window by the pattern's whole length m.
        shift.assign(0x10000, m);
        if (options.backward) {
            // Descending j lets the smallest j from 1 upward win, which is the distance from the
            // window's first place to the nearest later occurrence; for "abcab" this gives a 3, b
            // 1 and c 2. Callers reject empty needles, so m is at least 1, and with m of 1 this
            // loop does not run.
            for (auto j = m - 1; j >= 1; --j) {
                shift[pattern[j]] = j;
            }
        } else {
            // Ascending j lets the rightmost occurrence before the last place win: for "abcab" (m
            // 5), a gets 1, b 3, c 2 and every other unit 5.
            for (std::uint32_t j = 0; j + 1 < m; ++j) {
                shift[pattern[j]] = m - 1 - j;
            }
        }
    }

    char16_t folded(char16_t unit) const { return fold.empty() ? unit : fold[unit]; }

    bool matchesAt(std::u16string_view text, std::size_t at) const {
        // Compares from the last unit down, starting with the unit the forward shift is keyed on.
        for (std::size_t i = pattern.size(); i-- > 0;) {
            if (folded(text[at + i]) != pattern[i]) {
                return false;
            }
        }
        if (!options.wholeWords) {
            return true;
        }
        auto const end = at + pattern.size();
        // The text's ends count as word boundaries.
        return (at == 0 || !isWordUnit(text[at - 1])) &&
               (end == text.size() || !isWordUnit(text[end]));
    }

    std::optional<std::size_t> forward(std::u16string_view text, std::size_t from) const {
        auto const m = pattern.size();
        // at + m <= size keeps the window inside the text; a window rejected only by the
        // whole-word test still slides by the shift.
        for (auto at = from; at + m <= text.size();) {
            if (matchesAt(text, at)) {
                return at;
            }
            at += shift[folded(text[at + m - 1])];
        }
        return std::nullopt;
    }

    // The last match lying wholly before `to`.
    std::optional<std::size_t> backward(std::u16string_view text, std::size_t to) const {
        auto const m = pattern.size();
        if (to < m) {
            return std::nullopt;
        }
        // Starts at the last window that ends at or before `to` and slides toward the front; the
        // at < step check ends the search before at would wrap below zero.
        for (auto at = to - m;;) {
            if (matchesAt(text, at)) {
                return at;
            }
            auto const step = shift[folded(text[at])];
            if (at < step) {
                return std::nullopt;
            }
            at -= step;
        }
    }

  private:
    SearchOptions options;
    std::vector<char16_t> fold;
    std::u16string pattern;
    std::vector<std::uint32_t> shift;
};

}  // namespace

std::optional<TextSpan> findInText(const TextBuffer& buffer, std::u16string_view needle,
                                   std::size_t from, SearchOptions options) {
    auto const text = buffer.text();
    if (needle.empty() || needle.size() > text.size()) {
        return std::nullopt;
    }
    // A start past the end is clamped, so an upward search from beyond the end finds the last
    // match in the text.
    from = std::min(from, text.size());
    Matcher const matcher(needle, options);
    auto const at = options.backward ? matcher.backward(text, from) : matcher.forward(text, from);
    if (!at) {
        return std::nullopt;
    }
    return TextSpan{*at, needle.size()};
}

bool isMatch(const TextBuffer& buffer, TextSpan span, std::u16string_view needle,
             SearchOptions options) {
    auto const text = buffer.text();
    // The span must lie inside the text; the check is written as a subtraction so that position +
    // length cannot overflow.
    if (needle.empty() || span.length != needle.size() || span.position > text.size() ||
        text.size() - span.position < span.length) {
        return false;
    }
    // matchesAt uses no shift table, so direction plays no part in the result.
    options.backward = false;
    return Matcher(needle, options).matchesAt(text, span.position);
}

std::optional<Replacement> replaceAllInText(const TextBuffer& buffer, std::u16string_view needle,
                                            std::u16string_view replacement,
                                            SearchOptions options) {
    auto const text = buffer.text();
    if (needle.empty()) {
        return std::nullopt;
    }
    options.backward = false;
    Matcher const matcher(needle, options);
    auto at = matcher.forward(text, 0);
    if (!at) {
        return std::nullopt;
    }
    Replacement result;
    // Each match appends the unmatched text since the previous match's end and then the
    // replacement. The next search starts at the match's end, so matches never overlap. For
    // "aXbXc" with needle "X" and replacement "--", the matches at 1 and 3 give `with` "--b--",
    // position 1, length 4 - 1 = 3 and count 2.
    result.replaced.position = *at;
    auto copiedUpTo = *at;
    while (at) {
        result.with.append(text.substr(copiedUpTo, *at - copiedUpTo));
        result.with.append(replacement);
        copiedUpTo = *at + needle.size();
        ++result.count;
        at = matcher.forward(text, copiedUpTo);
    }
    result.replaced.length = copiedUpTo - result.replaced.position;
    return result;
}

}  // namespace lumvex
