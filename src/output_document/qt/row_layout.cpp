#include "output_document/qt/row_layout.h"

#include <algorithm>
#include <string_view>

#include "output_document/qt/text_cells.h"

namespace lumvex {
namespace {

// Lines at least this long keep their row starts between paints and edits.
constexpr std::size_t kLongLine = 4096;
constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

// The cells of [from, to) when it holds no tab and nothing that could be wide, at most
// one per unit; else `kUnknown`. Written to let the compiler vectorise it.
std::size_t simpleCells(const TextBuffer& buffer, std::size_t from, std::size_t to) {
    bool simple = true;
    buffer.forEachStretch(from, to, [&](std::u16string_view stretch) {
        for (auto const unit : stretch) {
            simple &= (unit < 0x1100) & (unit != u'\t');
        }
    });
    return simple ? to - from : kUnknown;
}

// Lays out the rows of one line from a copy of a stretch of it at a time: the document
// keeps its text in pieces, and a line of megabytes is never copied whole for one edit.
class LineRows {
  public:
    LineRows(const TextBuffer& buffer, std::size_t line, std::size_t columns)
        : buffer(buffer),
          start(buffer.lineStart(line)),
          length(buffer.lineEnd(line) - start),
          columns(columns) {}

    std::size_t size() const { return length; }

    // The end of the row that starts `offset` units into the line.
    std::size_t rowEnd(std::size_t offset) {
        // A row of a few hundred cells needs far less than this, marks and all.
        constexpr std::size_t kReach = 16384;
        if (offset < copyStart ||
            (offset - copyStart + kReach > copy.size() && copyStart + copy.size() < length)) {
            copyStart = offset;
            copy = buffer.copy(start + offset, std::min(length - offset, 4 * kReach));
        }
        return copyStart + wrappedRowEnd(copy, offset - copyStart, copy.size(), columns);
    }

  private:
    const TextBuffer& buffer;
    std::size_t start;
    std::size_t length;
    std::size_t columns;
    std::u16string copy;
    std::size_t copyStart = 0;
};

}  // namespace

void RowLayout::setWrap(bool on, std::size_t width) {
    wrap = on;
    columns = std::max<std::size_t>(1, width);
}

void RowLayout::rebuild() {
    textSize = buffer.size();
    longLines.clear();
    widest = 0;
    auto const lines = buffer.lineCount();
    rowFirst.assign(lines + 1, 0);
    // A line's span up to the next start holds its break too, so it bounds its length:
    // lines too short to fill a row even of tabs need no look at the text.
    auto const surelyOneRow = wrap ? columns / kTabStop : 0;
    for (std::size_t line = 0; line < lines; ++line) {
        auto const span = line + 1 < lines ? buffer.lineStart(line + 1) - buffer.lineStart(line)
                                           : buffer.size() - buffer.lineStart(line);
        rowFirst[line + 1] = rowFirst[line] + (span <= surelyOneRow ? 1 : measureLine(line));
    }
}

std::vector<std::size_t> RowLayout::layOut(std::size_t line, std::size_t fromOffset) const {
    LineRows rows(buffer, line, columns);
    std::vector<std::size_t> starts{fromOffset};
    for (auto row = fromOffset;;) {
        row = rows.rowEnd(row);
        if (row >= rows.size()) {
            return starts;
        }
        starts.push_back(row);
    }
}

// Counts the rows of a line, and keeps the row starts of a long one.
std::size_t RowLayout::measureLine(std::size_t line) {
    auto const start = buffer.lineStart(line);
    auto const end = buffer.lineEnd(line);
    auto const simple = simpleCells(buffer, start, end);
    if (!wrap) {
        widest = std::max(widest, simple != kUnknown ? simple
                                                     : cellsBetween(buffer.copy(start, end - start),
                                                                    0, end - start));
        return 1;
    }
    if (simple <= columns) {
        return 1;
    }
    auto starts = layOut(line, 0);
    auto const rows = starts.size();
    if (end - start >= kLongLine) {
        auto const at =
            std::lower_bound(longLines.begin(), longLines.end(), line,
                             [](const LongLine& l, std::size_t n) { return l.line < n; });
        longLines.insert(at, LongLine{line, std::move(starts)});
    }
    return rows;
}

const RowLayout::LongLine* RowLayout::longLine(std::size_t line) const {
    auto const at = std::lower_bound(longLines.begin(), longLines.end(), line,
                                     [](const LongLine& l, std::size_t n) { return l.line < n; });
    return at != longLines.end() && at->line == line ? &*at : nullptr;
}

// Greedy wrapping decides a row from its own start onwards, so rows two before the edited
// one stand, and once a new row starts where an old one did (behind the edit) all the
// rows after it are the old ones, moved.
std::size_t RowLayout::relayOutLongLine(LongLine& entry, std::size_t offset, std::size_t removed,
                                        std::size_t inserted) const {
    auto& old = entry.starts;
    LineRows rows(buffer, entry.line, columns);
    auto const edited =
        static_cast<std::size_t>(std::upper_bound(old.begin(), old.end(), offset) - old.begin()) -
        1;
    auto const from = edited >= 2 ? edited - 2 : 0;
    std::vector<std::size_t> fresh(old.begin(),
                                   old.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    auto const editEnd = offset + inserted;
    for (auto row = fresh.back();;) {
        row = rows.rowEnd(row);
        if (row >= rows.size()) {
            break;
        }
        fresh.push_back(row);
        if (row > editEnd) {
            auto const before = row - inserted + removed;  // where this stood before
            auto same = std::lower_bound(old.begin(), old.end(), before);
            if (same != old.end() && *same == before) {
                for (++same; same != old.end(); ++same) {
                    fresh.push_back(*same - removed + inserted);
                }
                break;
            }
        }
    }
    old = std::move(fresh);
    return old.size();
}

// The lines before the edit and after it are as they were, so the edited lines follow
// from the line counts before and after; likewise what was removed from the sizes.
void RowLayout::afterEdit(std::size_t position, std::size_t inserted) {
    auto const removed = textSize + inserted - buffer.size();
    textSize = buffer.size();
    // The line before may change too: a CR before the edit can meet an LF after it.
    auto const first = buffer.lineOf(position > 0 ? position - 1 : 0);
    auto const newLast = buffer.lineOf(position + inserted);
    auto const oldLast = newLast + (rowFirst.size() - 1) - buffer.lineCount();
    auto const oldRows = rowFirst[oldLast + 1] - rowFirst[first];
    std::size_t newRows = 0;
    auto const newCount = newLast - first + 1;
    auto const oldCount = oldLast - first + 1;

    auto* entry = const_cast<LongLine*>(longLine(first));
    if (wrap && entry && oldLast == first && newLast == first) {
        newRows = relayOutLongLine(*entry, position - buffer.lineStart(first), removed, inserted);
        rowFirst[first + 1] = rowFirst[first] + newRows;
    } else {
        auto const lower =
            std::lower_bound(longLines.begin(), longLines.end(), first,
                             [](const LongLine& l, std::size_t n) { return l.line < n; });
        auto const upper =
            std::lower_bound(lower, longLines.end(), oldLast + 1,
                             [](const LongLine& l, std::size_t n) { return l.line < n; });
        for (auto later = longLines.erase(lower, upper); later != longLines.end(); ++later) {
            later->line = later->line - oldLast + newLast;
        }
        std::vector<std::size_t> counts;
        counts.reserve(newCount);
        for (auto line = first; line <= newLast; ++line) {
            counts.push_back(measureLine(line));
            newRows += counts.back();
        }
        auto const at = rowFirst.begin() + static_cast<std::ptrdiff_t>(first + 1);
        if (newCount > oldCount) {
            rowFirst.insert(at + static_cast<std::ptrdiff_t>(oldCount), newCount - oldCount, 0);
        } else if (newCount < oldCount) {
            rowFirst.erase(at + static_cast<std::ptrdiff_t>(newCount),
                           at + static_cast<std::ptrdiff_t>(oldCount));
        }
        for (std::size_t i = 0; i < newCount; ++i) {
            rowFirst[first + 1 + i] = rowFirst[first + i] + counts[i];
        }
    }
    if (newRows != oldRows) {
        auto const change = newRows - oldRows;  // modular: adds a negative change too
        for (auto i = first + 1 + newCount; i < rowFirst.size(); ++i) {
            rowFirst[i] += change;
        }
    }
}

RowLayout::Row RowLayout::row(std::size_t index) const {
    index = std::min(index, rowCount() - 1);
    auto const line = static_cast<std::size_t>(
        std::upper_bound(rowFirst.begin(), rowFirst.end() - 1, index) - rowFirst.begin() - 1);
    auto const start = buffer.lineStart(line);
    auto const end = buffer.lineEnd(line);
    if (!wrap || rowsOf(line) == 1) {
        return {line, start, end};
    }
    auto const inLine = index - rowFirst[line];
    auto const last = inLine + 1 == rowsOf(line);
    if (auto const* entry = longLine(line)) {
        return {line, start + entry->starts[inLine],
                last ? end : start + entry->starts[inLine + 1]};
    }
    LineRows rows(buffer, line, columns);
    std::size_t rowStart = 0;
    for (std::size_t i = 0; i < inLine; ++i) {
        rowStart = rows.rowEnd(rowStart);
    }
    return {line, start + rowStart, last ? end : start + rows.rowEnd(rowStart)};
}

RowLayout::Place RowLayout::placeOf(std::size_t position) const {
    auto const line = buffer.lineOf(position);
    auto const start = buffer.lineStart(line);
    auto const end = buffer.lineEnd(line);
    position = std::min(position, end);
    auto const cellsTo = [this, position](std::size_t from) {
        return cellsBetween(buffer.copy(from, position - from), 0, position - from);
    };
    if (!wrap || rowsOf(line) == 1) {
        return {rowFirst[line], cellsTo(start)};
    }
    std::size_t inLine = 0;
    auto rowStart = start;
    if (auto const* entry = longLine(line)) {
        inLine = static_cast<std::size_t>(std::upper_bound(entry->starts.begin(),
                                                           entry->starts.end(), position - start) -
                                          entry->starts.begin()) -
                 1;
        rowStart = start + entry->starts[inLine];
    } else {
        LineRows rows(buffer, line, columns);
        while (inLine + 1 < rowsOf(line)) {
            auto const next = start + rows.rowEnd(rowStart - start);
            if (position < next) {
                break;
            }
            rowStart = next;
            ++inLine;
        }
    }
    return {rowFirst[line] + inLine, cellsTo(rowStart)};
}

std::size_t RowLayout::positionAt(std::size_t index, std::size_t column) const {
    auto const [line, start, end] = row(index);
    auto const text = buffer.copy(start, end - start);
    ClusterWalker walker(text);
    std::size_t cells = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        auto const next = walker.clusterEnd(position);
        auto const wide = walker.cellsOf(position, next, cells);
        if (cells + wide > column) {
            break;
        }
        cells += wide;
        position = next;
    }
    return start + position;
}

}  // namespace lumvex
