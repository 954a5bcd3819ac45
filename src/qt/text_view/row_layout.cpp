#include "qt/text_view/row_layout.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/ansi_code_page.h"
#include "qt/text_view/text_cells.h"

namespace lumvex {
namespace {

// A block holds at most this many lines, and more than one line only within this span
// (in units): measuring one stays well under a millisecond.
constexpr std::size_t kBlockLines = 2048;
constexpr std::size_t kBlockSpan = 128 * 1024;
// Lines at least this long keep their row starts between paints and edits.
constexpr std::size_t kLongLine = 4096;
// Long lines are laid out this many units at a time, and at first only a few screens.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kFirstUnits = 8 * 1024;
// Measured as soon as the rows are built: the first screens, and all of a small text.
constexpr std::size_t kAtOnce = 64 * 1024;
// A row of a few hundred cells looks far less than this far ahead to find its end.
constexpr std::size_t kReach = 16384;

bool isSimple(char16_t unit) {
    return unit < 0x1100 && unit != u'\t';
}

// Calls `each` with every unit of [from, to): where the text keeps bytes, each byte's
// character from the code page's table as it goes, without a pass of its own.
template <typename Each>
void forEachUnitValue(const TextBuffer& buffer, std::size_t from, std::size_t to, Each each) {
    auto const& table = windows1252Table();
    buffer.forEachPiece(from, to, [&](const TextStretch& stretch) {
        if (stretch.isBytes()) {
            for (std::size_t i = 0; i < stretch.length; ++i) {
                each(table[stretch.bytes[i]]);
            }
        } else {
            for (std::size_t i = 0; i < stretch.length; ++i) {
                each(stretch.units[i]);
            }
        }
    });
}

// Whether [from, to) holds no tab and nothing that could be wide: one cell per unit.
bool simpleText(const TextBuffer& buffer, std::size_t from, std::size_t to) {
    bool simple = true;
    forEachUnitValue(buffer, from, to, [&](char16_t unit) { simple &= isSimple(unit); });
    return simple;
}

// The cells of a long line without walking its clusters, never fewer than the truth: a
// tab takes at most a stop and a wide character two.
std::size_t cellsAtMost(const TextBuffer& buffer, std::size_t from, std::size_t to) {
    std::size_t extra = 0;
    forEachUnitValue(buffer, from, to, [&](char16_t unit) {
        extra += unit == u'\t' ? kTabStop - 1 : unit >= 0x1100 ? 1 : 0;
    });
    return to - from + extra;
}

// Lays out the rows of one line from a copy of a stretch of it at a time: the document
// keeps its text in pieces, and a line of megabytes is never copied whole for one edit.
class LineRows {
  public:
    LineRows(const TextBuffer& buffer, std::size_t start, std::size_t length, std::size_t columns)
        : buffer(buffer), start(start), length(length), columns(columns) {}

    // The end of the row that starts `offset` units into the line.
    std::size_t rowEnd(std::size_t offset) {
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

// Without wrapping a line is a row; with it, text fills rows at most `columns` wide.
std::size_t RowLayout::estimate(std::size_t lines, std::size_t span) const {
    return wrap ? std::max(lines, (span + columns - 1) / columns) : lines;
}

std::vector<RowLayout::Block> RowLayout::estimateBlocks(std::size_t fromLine,
                                                        std::size_t toLine) const {
    std::vector<Block> made;
    auto const total = buffer.lineCount();
    auto line = fromLine;
    auto position = buffer.lineStart(line);
    while (line < toLine) {
        auto const reach = buffer.lineOf(std::min(buffer.size(), position + kBlockSpan));
        auto const next = std::clamp(reach, line + 1, std::min(toLine, line + kBlockLines));
        auto const nextPosition = next < total ? buffer.lineStart(next) : buffer.size();
        made.push_back(
            Block{next - line, estimate(next - line, nextPosition - position), false, 0, {}});
        line = next;
        position = nextPosition;
    }
    return made;
}

void RowLayout::renumber() {
    firstLine.assign(blocks.size() + 1, 0);
    firstRow.assign(blocks.size() + 1, 0);
    firstInexact = blocks.size();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        firstLine[b + 1] = firstLine[b] + blocks[b].lines;
        firstRow[b + 1] = firstRow[b] + blocks[b].rows;
        if (!blocks[b].exact()) {
            firstInexact = std::min(firstInexact, b);
        }
    }
}

void RowLayout::rebuild() {
    textSize = buffer.size();
    widest = 0;
    blocks = estimateBlocks(0, buffer.lineCount());
    renumber();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        measureBlock(b);
        if (b + 1 == blocks.size() || buffer.lineStart(firstLine[b + 1]) >= kAtOnce) {
            break;
        }
    }
}

std::size_t RowLayout::blockOfLine(std::size_t line) const {
    auto const after = std::upper_bound(firstLine.begin() + 1, firstLine.end(), line);
    return std::min<std::size_t>(static_cast<std::size_t>(after - firstLine.begin()) - 1,
                                 blocks.size() - 1);
}

std::size_t RowLayout::blockOfRow(std::size_t row) const {
    auto const after = std::upper_bound(firstRow.begin() + 1, firstRow.end(), row);
    return std::min<std::size_t>(static_cast<std::size_t>(after - firstRow.begin()) - 1,
                                 blocks.size() - 1);
}

void RowLayout::noteInexact(std::size_t block) const {
    if (!blocks[block].exact()) {
        firstInexact = std::min(firstInexact, block);
    }
}

// The rows after the block move with its count, and so does the anchor among them.
void RowLayout::setBlockRows(std::size_t block, std::size_t rows) const {
    auto& changed = blocks[block];
    if (changed.rows == rows) {
        return;
    }
    auto const oldEnd = firstRow[block] + changed.rows;
    auto const change = rows - changed.rows;  // modular: adds a negative change too
    if (anchorRow >= oldEnd) {
        anchorRow += change;
    }
    changed.rows = rows;
    for (auto i = block + 1; i < firstRow.size(); ++i) {
        firstRow[i] += change;
    }
}

void RowLayout::recount(std::size_t block) const {
    auto& counted = blocks[block];
    std::size_t extra = 0;
    std::size_t unfinished = 0;
    for (auto& tall : counted.tall) {
        tall.extraBefore = extra;
        extra += tall.rows - 1;
        unfinished += tall.finished ? 0 : 1;
    }
    counted.unfinished = unfinished;
    setBlockRows(block, counted.lines + extra);
    noteInexact(block);
}

// Lays out rows of a long line until one ends beyond `untilUnits` and more than
// `untilRows` are known, or the line ends; the rest of the line counts as rows as long
// as those laid out so far.
void RowLayout::extend(Tall& tall, std::size_t start, std::size_t length, std::size_t untilUnits,
                       std::size_t untilRows) const {
    LineRows rows(buffer, start, length, columns);
    if (tall.starts.empty()) {
        tall.starts.push_back(0);
        tall.laidTo = rows.rowEnd(0);
    }
    while (tall.laidTo < length && (tall.laidTo <= untilUnits || tall.starts.size() <= untilRows)) {
        tall.starts.push_back(tall.laidTo);
        tall.laidTo = rows.rowEnd(tall.laidTo);
    }
    tall.finished = tall.laidTo >= length;
    auto const laid = tall.starts.size();
    tall.rows = laid + (tall.finished ? 0
                                      : ((length - tall.laidTo) * laid + tall.laidTo - 1) /
                                            std::max<std::size_t>(1, tall.laidTo));
}

// Counts the rows of a line (or, without wrapping, its cells) into its measured block.
// Lines are measured in order.
void RowLayout::measureLine(Block& block, std::size_t lineInBlock, std::size_t start,
                            std::size_t length, bool simple) const {
    if (!wrap) {
        widest = std::max(widest, simple ? length
                                  : length > kLongLine
                                      ? cellsAtMost(buffer, start, start + length)
                                      : cellsBetween(buffer.copy(start, length), 0, length));
        return;
    }
    if (simple && length <= columns) {
        return;
    }
    Tall tall;
    tall.line = lineInBlock;
    if (length >= kLongLine) {
        extend(tall, start, length, kFirstUnits, 0);
    } else {
        LineRows rows(buffer, start, length, columns);
        tall.rows = 1;
        for (auto row = rows.rowEnd(0); row < length; row = rows.rowEnd(row)) {
            ++tall.rows;
        }
    }
    if (tall.rows > 1 || !tall.finished) {
        block.tall.push_back(std::move(tall));
    }
}

// One pass over the block's text finds its lines; only those that can take more than a
// row (or, without wrapping, more cells than units) are looked at again.
void RowLayout::measureBlock(std::size_t index) const {
    auto& block = blocks[index];
    if (block.measured) {
        return;
    }
    block.tall.clear();
    auto const first = firstLine[index];
    auto const from = buffer.lineStart(first);
    if (block.lines == 1) {
        auto const length = buffer.lineEnd(first) - from;
        measureLine(block, 0, from, length,
                    length <= kLongLine && simpleText(buffer, from, from + length));
    } else {
        auto const to = first + block.lines < buffer.lineCount()
                            ? buffer.lineStart(first + block.lines)
                            : buffer.size();
        std::size_t line = 0;
        auto lineFrom = from;
        auto position = from;
        bool simple = true;
        bool afterCr = false;
        forEachUnitValue(buffer, from, to, [&](char16_t unit) {
            ++position;
            if (unit != u'\n' && unit != u'\r') {
                simple &= isSimple(unit);
                afterCr = false;
                return;
            }
            if (unit == u'\r' || !afterCr) {
                if (line < block.lines) {
                    measureLine(block, line++, lineFrom, position - 1 - lineFrom, simple);
                }
                simple = true;
            }
            afterCr = unit == u'\r';
            lineFrom = position;
        });
        if (line < block.lines) {  // the text's last line, which no break ends
            measureLine(block, line, lineFrom, to - lineFrom, simple);
        }
    }
    block.measured = true;
    recount(index);
}

bool RowLayout::measureSome(std::chrono::microseconds budget) {
    auto const deadline = std::chrono::steady_clock::now() + budget;
    while (firstInexact < blocks.size()) {
        auto const index = firstInexact;
        auto& block = blocks[index];
        if (!block.measured) {
            measureBlock(index);
        } else if (block.unfinished > 0) {
            auto& tall = *std::find_if(block.tall.begin(), block.tall.end(),
                                       [](const Tall& t) { return !t.finished; });
            auto const line = firstLine[index] + tall.line;
            auto const start = buffer.lineStart(line);
            extend(tall, start, buffer.lineEnd(line) - start, tall.laidTo + kChunk, 0);
            recount(index);
        }
        if (blocks[index].exact() && firstInexact == index) {
            ++firstInexact;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return complete();
}

// Greedy wrapping decides a row from its own start onwards, so rows two before the edited
// one stand, and once a new row starts where an old one did (behind the edit) all the
// rows after it are the old ones, moved. Rows not laid out before stay so.
void RowLayout::relayOutLongLine(Tall& tall, std::size_t start, std::size_t length,
                                 std::size_t offset, std::size_t removed,
                                 std::size_t inserted) const {
    auto const oldLaidTo = tall.laidTo;
    auto const oldFinished = tall.finished;
    auto& old = tall.starts;
    if (oldFinished || offset < oldLaidTo + kReach) {
        LineRows rows(buffer, start, length, columns);
        auto const edited = static_cast<std::size_t>(
                                std::upper_bound(old.begin(), old.end(), offset) - old.begin()) -
                            1;
        auto const from = edited >= 2 ? edited - 2 : 0;
        // The rows that differ take the place of old[from + 1, resume) in place: a line
        // of megabytes has tens of thousands of rows, not to be copied for each key.
        std::vector<std::size_t> differing;
        auto resume = old.size();
        auto const editEnd = offset + inserted;
        bool finished = false;
        std::size_t laidTo = 0;
        for (auto end = rows.rowEnd(old[from]);; end = rows.rowEnd(end)) {
            if (end >= length) {
                laidTo = end;
                finished = true;
                break;
            }
            if (end > editEnd) {
                auto const before = end - inserted + removed;  // where this stood before
                if (!oldFinished && before >= oldLaidTo) {
                    laidTo = end;
                    break;
                }
                auto const same = std::lower_bound(old.begin(), old.end(), before);
                if (same != old.end() && *same == before) {
                    differing.push_back(end);
                    resume = static_cast<std::size_t>(same - old.begin()) + 1;
                    laidTo = oldLaidTo - removed + inserted;
                    finished = oldFinished;
                    break;
                }
            }
            differing.push_back(end);
        }
        for (auto i = resume; i < old.size(); ++i) {
            old[i] = old[i] - removed + inserted;
        }
        auto const at = old.begin() + static_cast<std::ptrdiff_t>(from) + 1;
        auto const kept = static_cast<std::ptrdiff_t>(resume - from - 1);
        auto const common =
            std::min<std::ptrdiff_t>(kept, static_cast<std::ptrdiff_t>(differing.size()));
        std::copy(differing.begin(), differing.begin() + common, at);
        if (kept > common) {
            old.erase(at + common, at + kept);
        } else {
            old.insert(at + common, differing.begin() + common, differing.end());
        }
        tall.laidTo = laidTo;
        tall.finished = finished;
    }
    extend(tall, start, length, 0, 0);  // counts the rows again
}

// An edit inside one measured block: the lines it touched are measured again, the
// others keep their counts. False when the block is to be estimated afresh instead.
bool RowLayout::editInBlock(std::size_t index, std::size_t first, std::size_t oldLast,
                            std::size_t newLast, std::size_t position, std::size_t removed,
                            std::size_t inserted) {
    auto& block = blocks[index];
    if (!block.measured || newLast - first >= kBlockLines) {
        return false;
    }
    auto const base = firstLine[index];
    auto const byLine = [](const Tall& t, std::size_t line) { return t.line < line; };
    auto at = std::lower_bound(block.tall.begin(), block.tall.end(), first - base, byLine);
    if (wrap && first == oldLast && newLast == first && at != block.tall.end() &&
        at->line == first - base && !at->starts.empty()) {
        auto const start = buffer.lineStart(first);
        relayOutLongLine(*at, start, buffer.lineEnd(first) - start, position - start, removed,
                         inserted);
        recount(index);
        return true;
    }
    auto const change = newLast - oldLast;  // modular
    auto const upto = std::lower_bound(at, block.tall.end(), oldLast - base + 1, byLine);
    auto const place = block.tall.erase(at, upto) - block.tall.begin();
    for (auto later = block.tall.begin() + place; later != block.tall.end(); ++later) {
        later->line += change;
    }
    Block measured;
    for (auto line = first; line <= newLast; ++line) {
        auto const start = buffer.lineStart(line);
        auto const length = buffer.lineEnd(line) - start;
        auto const simple =
            length <= std::max(columns, kLongLine) && simpleText(buffer, start, start + length);
        measureLine(measured, line - base, start, length, simple);
    }
    block.tall.insert(block.tall.begin() + place, std::make_move_iterator(measured.tall.begin()),
                      std::make_move_iterator(measured.tall.end()));
    block.lines += change;
    for (auto i = index + 1; i < firstLine.size(); ++i) {
        firstLine[i] += change;
    }
    recount(index);
    return block.lines <= 2 * kBlockLines;
}

// The lines before the edit and after it are as they were, so the edited lines follow
// from the line counts before and after; likewise what was removed from the sizes.
void RowLayout::afterEdit(std::size_t position, std::size_t inserted) {
    auto const removed = textSize + inserted - buffer.size();
    textSize = buffer.size();
    // The line before may change too: a CR before the edit can meet an LF after it.
    auto const first = buffer.lineOf(position > 0 ? position - 1 : 0);
    auto const newLast = buffer.lineOf(position + inserted);
    auto const oldLast = newLast + firstLine.back() - buffer.lineCount();
    auto const from = blockOfLine(first);
    auto to = blockOfLine(oldLast);
    if (from == to && editInBlock(from, first, oldLast, newLast, position, removed, inserted)) {
        return;
    }
    // The blocks that the edit touched are estimated again from the text as it is now.
    auto const lineChange = buffer.lineCount() - firstLine.back();  // modular
    auto fresh = estimateBlocks(firstLine[from], firstLine[to + 1] + lineChange);
    std::size_t rows = 0;
    for (auto const& block : fresh) {
        rows += block.rows;
    }
    auto const oldEnd = firstRow[to + 1];
    if (anchorRow >= oldEnd) {
        anchorRow += rows - (oldEnd - firstRow[from]);
    }
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(from),
                 blocks.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(from),
                  std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    renumber();
}

RowLayout::Located RowLayout::locateRow(std::size_t index) const {
    for (;;) {
        index = std::min(index, rowCount() - 1);
        auto const b = blockOfRow(index);
        auto& block = blocks[b];
        if (!block.measured) {
            measureBlock(b);
            continue;
        }
        auto const row = index - firstRow[b];
        auto const after = std::upper_bound(
            block.tall.begin(), block.tall.end(), row,
            [](std::size_t r, const Tall& t) { return r < t.line + t.extraBefore; });
        if (after == block.tall.begin()) {
            return {b, row, 0, nullptr};
        }
        auto& tall = *std::prev(after);
        auto const tallFirst = tall.line + tall.extraBefore;
        if (row >= tallFirst + tall.rows) {
            return {b, row - tall.extraBefore - (tall.rows - 1), 0, nullptr};
        }
        auto const inLine = row - tallFirst;
        if (!tall.finished && inLine >= tall.starts.size()) {
            auto const line = firstLine[b] + tall.line;
            auto const start = buffer.lineStart(line);
            extend(tall, start, buffer.lineEnd(line) - start, tall.laidTo + kChunk, inLine);
            recount(b);
            continue;
        }
        return {b, tall.line, inLine, &tall};
    }
}

std::size_t RowLayout::rowInBlock(const Block& block, std::size_t lineInBlock) const {
    auto const after =
        std::upper_bound(block.tall.begin(), block.tall.end(), lineInBlock,
                         [](std::size_t line, const Tall& t) { return line < t.line; });
    if (after == block.tall.begin()) {
        return lineInBlock;
    }
    auto const& tall = *std::prev(after);
    return lineInBlock + tall.extraBefore + (tall.line == lineInBlock ? 0 : tall.rows - 1);
}

RowLayout::Row RowLayout::row(std::size_t index) const {
    auto const found = locateRow(index);
    auto const line = firstLine[found.block] + found.lineInBlock;
    auto const start = buffer.lineStart(line);
    auto const end = buffer.lineEnd(line);
    if (found.tall == nullptr) {
        return {line, start, end};
    }
    auto const& tall = *found.tall;
    auto const inLine = found.inLine;
    if (!tall.starts.empty()) {
        auto const rowEnd = inLine + 1 < tall.starts.size() ? tall.starts[inLine + 1] : tall.laidTo;
        return {line, start + tall.starts[inLine], std::min(end, start + rowEnd)};
    }
    LineRows rows(buffer, start, end - start, columns);
    std::size_t rowStart = 0;
    for (std::size_t i = 0; i < inLine; ++i) {
        rowStart = rows.rowEnd(rowStart);
    }
    auto const last = inLine + 1 == tall.rows;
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
    auto const b = blockOfLine(line);
    measureBlock(b);
    auto& block = blocks[b];
    auto const lineInBlock = line - firstLine[b];
    auto const lineRow = firstRow[b] + rowInBlock(block, lineInBlock);
    auto const found = std::lower_bound(block.tall.begin(), block.tall.end(), lineInBlock,
                                        [](const Tall& t, std::size_t l) { return t.line < l; });
    if (found == block.tall.end() || found->line != lineInBlock) {
        return {lineRow, cellsTo(start)};
    }
    auto& tall = *found;
    auto const offset = position - start;
    std::size_t inLine = 0;
    auto rowStart = start;
    if (!tall.starts.empty()) {
        if (!tall.finished && offset >= tall.laidTo) {
            extend(tall, start, end - start, offset, 0);
            recount(b);
        }
        inLine = static_cast<std::size_t>(
                     std::upper_bound(tall.starts.begin(), tall.starts.end(), offset) -
                     tall.starts.begin()) -
                 1;
        rowStart = start + tall.starts[inLine];
    } else {
        LineRows rows(buffer, start, end - start, columns);
        while (inLine + 1 < tall.rows) {
            auto const next = start + rows.rowEnd(rowStart - start);
            if (position < next) {
                break;
            }
            rowStart = next;
            ++inLine;
        }
    }
    return {lineRow + inLine, cellsTo(rowStart)};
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
