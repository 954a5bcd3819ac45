/*
 * Measures UTF-16 text in grid cells and finds its grapheme cluster boundaries. Each boundary
 * query first tries the cheap isSureBoundary test. Only when that fails does it cut out a stretch
 * whose ends are sure boundaries (stretchAround), copy it into a QString and ask a
 * QTextBoundaryFinder, adding the stretch start back to the finder's offsets. ClusterWalker keeps
 * one such finder window across successive forward calls, so cellsBetween and wrappedRowEnd, which
 * walk cluster by cluster, rebuild it only when the position leaves the window. Widths come from a
 * binary search over a range table, plus tab stops and the emoji variation selector.
 */
#include "qt/text_view/text_cells.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "qt/text_view/qt_strings.h"

namespace lumvex {
namespace {

// East Asian Width W and F, and the emoji that are shown wide by default.
struct Range {
    // Both ends are inclusive, so a range of one code point has first equal to last.
    char32_t first;
    char32_t last;
};
// Must stay sorted by first with disjoint ranges: isWideCodePoint's upper_bound search assumes it,
// and an entry out of order would make lookups miss.
constexpr std::array kWide{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},
    Range{0x23E9, 0x23EC},   Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},   Range{0x2648, 0x2653},
    Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},
    Range{0x26CE, 0x26CE},   Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},   Range{0x26FA, 0x26FA},
    Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},
    Range{0x2753, 0x2755},   Range{0x2757, 0x2757},   Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},   Range{0x2B1B, 0x2B1C},
    Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},
    Range{0xA000, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},
    Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x16FE0, 0x16FE4},
    Range{0x17000, 0x18CFF}, Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004},
    Range{0x1F0CF, 0x1F0CF}, Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A},
    Range{0x1F1E6, 0x1F1FF}, Range{0x1F200, 0x1F202}, Range{0x1F210, 0x1F23B},
    Range{0x1F240, 0x1F248}, Range{0x1F250, 0x1F251}, Range{0x1F260, 0x1F265},
    Range{0x1F300, 0x1F320}, Range{0x1F32D, 0x1F335}, Range{0x1F337, 0x1F37C},
    Range{0x1F37E, 0x1F393}, Range{0x1F3A0, 0x1F3CA}, Range{0x1F3CF, 0x1F3D3},
    Range{0x1F3E0, 0x1F3F0}, Range{0x1F3F4, 0x1F3F4}, Range{0x1F3F8, 0x1F43E},
    Range{0x1F440, 0x1F440}, Range{0x1F442, 0x1F4FC}, Range{0x1F4FF, 0x1F53D},
    Range{0x1F54B, 0x1F54E}, Range{0x1F550, 0x1F567}, Range{0x1F57A, 0x1F57A},
    Range{0x1F595, 0x1F596}, Range{0x1F5A4, 0x1F5A4}, Range{0x1F5FB, 0x1F64F},
    Range{0x1F680, 0x1F6C5}, Range{0x1F6CC, 0x1F6CC}, Range{0x1F6D0, 0x1F6D2},
    Range{0x1F6D5, 0x1F6D7}, Range{0x1F6DC, 0x1F6DF}, Range{0x1F6EB, 0x1F6EC},
    Range{0x1F6F4, 0x1F6FC}, Range{0x1F7E0, 0x1F7EB}, Range{0x1F7F0, 0x1F7F0},
    Range{0x1F90C, 0x1F93A}, Range{0x1F93C, 0x1F945}, Range{0x1F947, 0x1F9FF},
    Range{0x1FA70, 0x1FAFF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// True where a cluster boundary lies without asking the full rules: at the ends, around
// line breaks (CR LF excepted), and between two plain units.
bool isSureBoundary(std::u16string_view text, std::size_t position) {
    // Position 0 and the end are boundaries in any case, and this test also guards the reads of
    // text[position - 1] and text[position] below.
    if (position == 0 || position >= text.size()) {
        return true;
    }
    auto const before = text[position - 1];
    auto const after = text[position];
    // CR LF is one cluster, so after a CR the only non-boundary is before an LF: in CR LF position
    // 1 is not a boundary, in CR followed by a letter it is.
    if (before == u'\r') {
        return after != u'\n';
    }
    if (before == u'\n' || after == u'\r' || after == u'\n') {
        return true;
    }
    // False here only means the full rules must be asked, not that no boundary lies there.
    return isPlainUnit(before) && isPlainUnit(after);
}

// A stretch around `position` whose ends are sure boundaries, looking at most `back` and
// `ahead` units; a cap never splits a surrogate pair.
std::pair<std::size_t, std::size_t> stretchAround(std::u16string_view text, std::size_t position,
                                                  std::size_t back, std::size_t ahead) {
    // Walks back no further than `back` units, so on a long run of non-plain units `from` stops at
    // the cap instead of a sure boundary.
    auto from = position;
    auto const lowest = position > back ? position - back : 0;
    while (from > lowest && !isSureBoundary(text, from)) {
        --from;
    }
    // A cap landing on the low half of a pair is moved back one unit, so the copied stretch never
    // begins with a lone low surrogate.
    if (from > 0 && isLowSurrogate(text[from])) {
        --from;
    }
    // Starting one past `position` keeps the cluster at `position` inside the stretch; e.g.
    // position 10 and ahead 1024 in a 5000-unit text searches from 11 up to 1034.
    auto to = std::min(text.size(), position + 1);
    auto const highest = std::min(text.size(), position + ahead);
    while (to < highest && !isSureBoundary(text, to)) {
        ++to;
    }
    if (to < text.size() && isLowSurrogate(text[to])) {
        ++to;
    }
    return {from, to};
}

// Offsets that the finder reports are relative to `from`, so callers add `from` back to get text
// positions.
QTextBoundaryFinder finderFor(std::u16string_view text, std::size_t from, std::size_t to,
                              QString& storage) {
    storage = toQString(text.substr(from, to - from));
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, storage);
}

}  // namespace

// Everything below the first table entry is narrow, which spares the search for Latin and most
// other alphabetic text.
bool isWideCodePoint(char32_t c) {
    if (c < 0x1100) {
        return false;
    }
    // upper_bound finds the first range starting after c, so only the range before it can hold c;
    // e.g. for 0x231A the found entry is {0x2329, 0x232A}, its predecessor {0x231A, 0x231B} holds
    // c, so it is wide.
    auto const found = std::upper_bound(kWide.begin(), kWide.end(), c,
                                        [](char32_t value, Range r) { return value < r.first; });
    return found != kWide.begin() && c <= std::prev(found)->last;
}

// A high surrogate without a low one after it, or a lone low surrogate, comes back as the unit
// itself; e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
char32_t codePointAt(std::u16string_view text, std::size_t position) {
    auto const unit = text[position];
    if (isHighSurrogate(unit) && position + 1 < text.size() && isLowSurrogate(text[position + 1])) {
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[position + 1] - 0xDC00);
    }
    return unit;
}

// When the unit after `position` is followed by a sure boundary the cluster is one unit long;
// otherwise the finder looks back up to 64 units and ahead up to 1024, more ahead because the
// answer lies after `position`.
std::size_t nextClusterBoundary(std::u16string_view text, std::size_t position) {
    if (position >= text.size()) {
        return text.size();
    }
    if (isSureBoundary(text, position + 1)) {
        return position + 1;
    }
    auto const [from, to] = stretchAround(text, position, 64, 1024);
    QString storage;
    auto finder = finderFor(text, from, to, storage);
    finder.setPosition(static_cast<qsizetype>(position - from));
    auto const next = finder.toNextBoundary();
    // A negative result means the finder found no boundary after `position`, so the stretch end is
    // taken.
    return next < 0 ? to : from + static_cast<std::size_t>(next);
}

// `position` is clamped to the text, so callers may pass a value past the end and get a boundary
// inside it.
std::size_t previousClusterBoundary(std::u16string_view text, std::size_t position) {
    position = std::min(position, text.size());
    if (position == 0) {
        return 0;
    }
    if (isSureBoundary(text, position - 1)) {
        return position - 1;
    }
    auto const [from, to] = stretchAround(text, position - 1, 1024, 64);
    QString storage;
    // Extending to at least `position` keeps the finder's start point inside the copied text,
    // since the stretch was taken around position - 1.
    auto finder = finderFor(text, from, std::max(to, position), storage);
    finder.setPosition(static_cast<qsizetype>(position - from));
    auto const previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + static_cast<std::size_t>(previous);
}

// Unlike previousClusterBoundary, a position already on a boundary comes back unchanged; e.g. for
// a letter followed by a combining accent, position 1 gives 0 and position 2 gives 2.
std::size_t clusterStartAt(std::u16string_view text, std::size_t position) {
    position = std::min(position, text.size());
    if (isSureBoundary(text, position)) {
        return position;
    }
    auto const [from, to] = stretchAround(text, position, 1024, 64);
    QString storage;
    auto finder = finderFor(text, from, to, storage);
    finder.setPosition(static_cast<qsizetype>(position - from));
    if (finder.isAtBoundary()) {
        return position;
    }
    auto const previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + static_cast<std::size_t>(previous);
}

// Same fast path as nextClusterBoundary; otherwise the cached finder is reused while `position`
// lies in [windowStart, windowEnd). Both start at 0, so the first slow call always builds a
// window.
std::size_t ClusterWalker::clusterEnd(std::size_t position) {
    if (position >= text.size()) {
        return text.size();
    }
    if (isSureBoundary(text, position + 1)) {
        return position + 1;
    }
    if (position < windowStart || position >= windowEnd) {
        // A stretch of at least 256 units, so that dense scripts pay for one finder per
        // stretch rather than one per cluster.
        auto to = std::min(text.size(), position + 256);
        auto const highest = std::min(text.size(), position + 4096);
        while (to < highest && !isSureBoundary(text, to)) {
            ++to;
        }
        if (to < text.size() && isLowSurrogate(text[to])) {
            ++to;
        }
        // The window begins at `position` itself, which a forward walk from a boundary always
        // makes a cluster start, so no look-back is needed.
        windowStart = position;
        windowEnd = to;
        finder = finderFor(text, windowStart, windowEnd, window);
    }
    finder.setPosition(static_cast<qsizetype>(position - windowStart));
    auto const next = finder.toNextBoundary();
    return next < 0 ? windowEnd : windowStart + static_cast<std::size_t>(next);
}

// A tab takes the cells up to the next stop: at column 3 it takes 8 - 3 = 5 cells and ends at
// column 8, and at column 8 it takes a full 8.
std::size_t ClusterWalker::cellsOf(std::size_t position, std::size_t end,
                                   std::size_t column) const {
    auto const unit = text[position];
    if (unit == u'\t') {
        return kTabStop - column % kTabStop;
    }
    // Only the first unit is looked at here: units below the first wide range take one cell
    // whatever follows in the cluster.
    if (unit < 0x1100) {
        return 1;
    }
    if (isWideCodePoint(codePointAt(text, position))) {
        return 2;
    }
    // A variation selector asking for emoji presentation makes a narrow sign wide.
    for (auto i = position + 1; i < end; ++i) {
        if (text[i] == 0xFE0F) {
            return 2;
        }
    }
    return 1;
}

// The column is carried along so that tabs land on absolute stops, but the result is the cells
// added, not the end column; e.g. a tab starting at column 2 returns 6.
std::size_t cellsBetween(std::u16string_view text, std::size_t from, std::size_t to,
                         std::size_t column) {
    ClusterWalker walker(text);
    auto const start = column;
    while (from < to) {
        auto const end = walker.clusterEnd(from);
        column += walker.cellsOf(from, end, column);
        from = end;
    }
    return column - start;
}

std::size_t wrappedRowEnd(std::u16string_view text, std::size_t start, std::size_t lineEnd,
                          std::size_t width) {
    ClusterWalker walker(text);
    std::size_t cells = 0;
    std::size_t lastBreak = 0;  // none yet: a break always lies after the start
    auto position = start;
    while (position < lineEnd) {
        // Clusters are cut at lineEnd so a row never runs into the next line.
        auto const end = std::min(lineEnd, walker.clusterEnd(position));
        auto const unit = text[position];
        // The row's own cell count is passed as the column, so tabs in a wrapped row are measured
        // from the row start.
        auto const wide = walker.cellsOf(position, end, cells);
        bool const blank = unit == u' ' || unit == u'\t';
        // The first cluster is always taken, however wide, so the row holds at least one cluster;
        // e.g. width 1 with a wide character at `start` gives a row of just that character.
        if (cells + wide > width && position > start) {
            // An overflowing blank stays in this row and marks a break after itself, so blanks
            // hang past the edge and the next row starts at the next word.
            if (blank) {
                position = end;
                lastBreak = position;
                continue;
            }
            // E.g. width 10 and "hello world!": after "hello " the break is at 6, and 'd' would
            // need 11 cells, so the row ends at 6.
            return lastBreak > start ? lastBreak : position;
        }
        cells += wide;
        position = end;
        // After a blank, a hyphen, or a wide (East Asian) character.
        if (blank || unit == u'-' || unit == 0x2010 || unit == 0x00AD ||
            (wide == 2 && unit != u'\t')) {
            lastBreak = position;
        }
    }
    return lineEnd;
}

}  // namespace lumvex
