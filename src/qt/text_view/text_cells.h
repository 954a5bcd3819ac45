#pragma once

#include <QString>
#include <QTextBoundaryFinder>
#include <cstddef>
#include <string_view>

namespace lumvex {

// The grid that the document view draws: every grapheme cluster (what a reader takes
// for one character, such as a base letter with its accents, an emoji sequence, CR LF)
// takes whole cells of the fixed pitch. Wide East Asian characters and emoji take two,
// a tab reaches the next stop of eight, and everything else, controls included, one.
constexpr std::size_t kTabStop = 8;

// Whether the unit can neither extend the cluster before it nor join the one after it
// (no mark, joiner, variation selector, prepended sign, Hangul jamo, regional indicator
// or surrogate, and not CR). Between two such units there is always a cluster boundary,
// which lets most text skip the full boundary rules.
constexpr bool isPlainUnit(char16_t unit) {
    if (unit < 0x300) {
        return unit != u'\r';
    }
    if (unit < 0x530) {  // Greek and Cyrillic, without the Cyrillic combining signs
        return unit >= 0x370 && !(unit >= 0x483 && unit <= 0x489);
    }
    if (unit < 0x2000) {
        return false;
    }
    if (unit < 0x2C00) {  // punctuation, currency, symbols, arrows, box drawing
        return unit != 0x200C && unit != 0x200D && !(unit >= 0x20D0 && unit <= 0x20FF);
    }
    if (unit >= 0x2E80 && unit <= 0x9FFF) {  // CJK, kana, Hangul compatibility jamo
        return !(unit >= 0x302A && unit <= 0x302F) && unit != 0x3099 && unit != 0x309A;
    }
    return (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0xFF00 && unit <= 0xFF9D);
}

// Two cells for East Asian wide and full-width characters and emoji.
bool isWideCodePoint(char32_t c);

// The first code point of `text` at `position`, surrogate pairs joined.
char32_t codePointAt(std::u16string_view text, std::size_t position);

// Cluster boundaries next to `position`; both stay within `text`.
std::size_t nextClusterBoundary(std::u16string_view text, std::size_t position);
std::size_t previousClusterBoundary(std::u16string_view text, std::size_t position);
// `position` itself when it is a boundary, else the boundary before it.
std::size_t clusterStartAt(std::u16string_view text, std::size_t position);

// Walks the clusters of a text forwards from a boundary. Scripts outside the plain
// ranges go through one boundary finder per stretch of text instead of one per cluster.
class ClusterWalker {
  public:
    explicit ClusterWalker(std::u16string_view text) : text(text) {}

    // The end of the cluster that starts at `position`.
    std::size_t clusterEnd(std::size_t position);
    // The cells that the cluster [position, end) takes when it starts in cell `column`.
    std::size_t cellsOf(std::size_t position, std::size_t end, std::size_t column) const;

  private:
    std::u16string_view text;
    QString window;
    QTextBoundaryFinder finder;
    std::size_t windowStart = 0;
    std::size_t windowEnd = 0;
};

// The cells that [from, to) takes when it starts in cell `column`; `to` is a boundary.
std::size_t cellsBetween(std::u16string_view text, std::size_t from, std::size_t to,
                         std::size_t column = 0);

// Where a row that starts at `start` ends when it may hold `width` cells: after the
// last blank or hyphen that fits, inside a word only when no break fits. Blanks at the
// edge hang past it instead of starting the next row. Never less than one cluster.
std::size_t wrappedRowEnd(std::u16string_view text, std::size_t start, std::size_t lineEnd,
                          std::size_t width);

}  // namespace lumvex
