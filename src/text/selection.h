#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text/text_buffer.h"

namespace lumvex {

// What moving by characters and words needs to know of Unicode: where grapheme clusters
// begin and end, and what kind of run a unit belongs to. The window answers from its
// toolkit's character data. Positions count UTF-16 units within `text`.
class TextBoundaries {
  public:
    // Words are runs of letters and digits; other signs form runs of their own, and blanks
    // and line breaks lie between runs, as in word processors.
    enum class Kind { Blank, Word, Sign };

    virtual ~TextBoundaries() = default;

    // Cluster boundaries next to `position`; both stay within `text`.
    virtual std::size_t nextCluster(std::u16string_view text, std::size_t position) const = 0;
    virtual std::size_t previousCluster(std::u16string_view text, std::size_t position) const = 0;
    // `position` itself when it is a boundary, else the boundary before it.
    virtual std::size_t clusterStart(std::u16string_view text, std::size_t position) const = 0;
    virtual Kind kindOf(char16_t unit) const = 0;
};

// The cursor and the anchor in a document's text, and the steps they take: by grapheme
// cluster (a surrogate pair, a letter with its marks, an emoji sequence and CR LF are each
// one step), by word and by line. The cursor never stands inside a cluster.
class Selection {
  public:
    Selection(const TextBuffer& text, const TextBoundaries& boundaries)
        : text(text), boundaries(boundaries) {}

    std::size_t cursor() const { return cursorAt; }
    std::size_t anchor() const { return anchorAt; }
    bool hasSelection() const { return cursorAt != anchorAt; }
    std::size_t start() const { return std::min(cursorAt, anchorAt); }
    std::size_t end() const { return std::max(cursorAt, anchorAt); }

    // Moves the cursor to the start of the cluster at `position`, within the text; the
    // anchor stays where it is when `extend`, else it comes along.
    void moveTo(std::size_t position, bool extend = false);
    // Cursor and anchor at `position`, within the text: where an edit left them.
    void collapseTo(std::size_t position);
    void selectAll();

    // The cluster boundaries before and after `position`, and the one at or before it.
    std::size_t clusterBefore(std::size_t position) const;
    std::size_t clusterAfter(std::size_t position) const;
    std::size_t clusterStart(std::size_t position) const;
    // The start of the next word: past the rest of this run and the blanks after it.
    std::size_t wordAfter(std::size_t position) const;
    // The start of this word, or of the one before when already there.
    std::size_t wordBefore(std::size_t position) const;
    // The run of word characters, signs or blanks at `position`, within its line: what a
    // double click selects. Empty at a line break and at the end of the text.
    std::pair<std::size_t, std::size_t> runAt(std::size_t position) const;
    // The line holding `position`, with its line break: what a triple click selects.
    std::pair<std::size_t, std::size_t> lineAt(std::size_t position) const;
    // The start of the line after the one holding `position`, or the end of the text.
    std::size_t nextLineStart(std::size_t position) const;

  private:
    struct Around {
        std::u16string units;
        std::size_t start = 0;
    };
    Around around(std::size_t position) const;
    TextBoundaries::Kind kindAt(std::size_t position) const {
        return boundaries.kindOf(text.at(position));
    }

    const TextBuffer& text;
    const TextBoundaries& boundaries;
    std::size_t cursorAt = 0;
    std::size_t anchorAt = 0;
};

}  // namespace lumvex
