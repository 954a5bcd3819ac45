/*
 * Moves and queries a cursor and anchor over a `TextBuffer`, asking `TextBoundaries` for cluster
 * edges and unit kinds. Cluster questions copy a window around the position and shift the answer
 * back by the window's start. Word and line questions read the buffer directly.
 */
#include "text/selection.h"

#include <algorithm>

namespace lumvex {

using Kind = TextBoundaries::Kind;

void Selection::moveTo(std::size_t position, bool extend) {
    // Clamped to the text, then pulled back to its cluster start.
    cursorAt = clusterStart(std::min(position, text.size()));
    if (!extend) {
        anchorAt = cursorAt;
    }
}

void Selection::collapseTo(std::size_t position) {
    // Not snapped to a cluster: the edit's position is taken as it stands.
    cursorAt = anchorAt = std::min(position, text.size());
}

void Selection::selectAll() {
    anchorAt = 0;
    cursorAt = text.size();
}

// Cluster boundaries need a little text on either side of a position. A cluster that
// reaches further than this is taken as ending there.
Selection::Around Selection::around(std::size_t position) const {
    // At position 100 in a long text it copies units 36 to 1124. An answer at local 64 is then
    // shifted back by 36.
    auto const from = position > 64 ? position - 64 : 0;
    auto const to = std::min(text.size(), position + 1024);
    return {text.copy(from, to - from), from};
}

std::size_t Selection::clusterBefore(std::size_t position) const {
    auto const [units, start] = around(position);
    return start + boundaries.previousCluster(units, position - start);
}

std::size_t Selection::clusterAfter(std::size_t position) const {
    auto const [units, start] = around(position);
    return start + boundaries.nextCluster(units, position - start);
}

std::size_t Selection::clusterStart(std::size_t position) const {
    auto const [units, start] = around(position);
    return start + boundaries.clusterStart(units, position - start);
}

std::size_t Selection::wordAfter(std::size_t position) const {
    auto const size = text.size();
    // Inside a word or sign run, the rest of that run is skipped first; from a blank, only blanks
    // are skipped.
    if (position < size && kindAt(position) != Kind::Blank) {
        auto const kind = kindAt(position);
        while (position < size && kindAt(position) == kind) {
            ++position;
        }
    }
    while (position < size && kindAt(position) == Kind::Blank) {
        ++position;
    }
    // A run can end before the marks of its last letter: keep them with it.
    auto const [units, start] = around(position);
    auto const cluster = start + boundaries.clusterStart(units, position - start);
    return cluster == position ? position : start + boundaries.nextCluster(units, cluster - start);
}

std::size_t Selection::wordBefore(std::size_t position) const {
    while (position > 0 && kindAt(position - 1) == Kind::Blank) {
        --position;
    }
    if (position > 0) {
        auto const kind = kindAt(position - 1);
        while (position > 0 && kindAt(position - 1) == kind) {
            --position;
        }
    }
    // A run edge inside a cluster moves back to where that cluster begins.
    return clusterStart(position);
}

std::pair<std::size_t, std::size_t> Selection::runAt(std::size_t position) const {
    auto const size = text.size();
    auto const breaks = [&](std::size_t i) { return text.at(i) == u'\r' || text.at(i) == u'\n'; };
    if (position >= size || breaks(position)) {
        return {position, position};
    }
    auto const kind = kindAt(position);
    auto from = position;
    // Both scans stop at a line break, so a run never crosses lines even when a break shares its
    // kind.
    while (from > 0 && kindAt(from - 1) == kind && !breaks(from - 1)) {
        --from;
    }
    auto to = position;
    while (to < size && kindAt(to) == kind && !breaks(to)) {
        ++to;
    }
    return {from, to};
}

std::size_t Selection::nextLineStart(std::size_t position) const {
    auto const line = text.lineOf(position);
    // The last line has no following start, so the end of the text is returned.
    return line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
}

std::pair<std::size_t, std::size_t> Selection::lineAt(std::size_t position) const {
    return {text.lineStart(text.lineOf(position)), nextLineStart(position)};
}

}  // namespace lumvex
