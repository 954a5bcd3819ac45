#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "text/text_buffer.h"

namespace lumvex {

// The visual rows of a document: one per line, or with wrapping the rows that each line
// breaks into at word boundaries.
//
// Nothing is laid out up front, so a gigabyte opens as fast as a page. Lines are grouped
// in blocks (a few thousand lines, fewer when they are long). A block that has not been
// measured counts the rows its text would fill at the row width; it is measured exactly
// as soon as a row in it is asked for (painting, the cursor, a point), and `measureSome`
// measures the rest a slice at a time until every count is exact. A line of megabytes is
// laid out only as far as asked, the rest of it estimated the same way.
//
// Row numbers always follow the counts as they stand, so the row that `placeOf` names
// is the row that `row` returns. When a count changes, the rows after it move: `anchor`
// is one row (the first in view) that moves with them, so that the view keeps showing
// the same text while the counts before it become exact.
class RowLayout {
  public:
    explicit RowLayout(const TextBuffer& buffer) : buffer(buffer) {}

    // Takes effect with the next `rebuild`.
    void setWrap(bool on, std::size_t columns);
    bool wraps() const { return wrap; }
    std::size_t width() const { return columns; }
    // Starts over from estimates; only the first rows are measured at once.
    void rebuild();

    // Once a stretch of text at `position` has been replaced by `inserted` units (by an
    // edit, undo or redo).
    void afterEdit(std::size_t position, std::size_t inserted);

    // Measures for about `budget`; true once every count is exact.
    bool measureSome(std::chrono::microseconds budget);
    bool complete() const { return firstInexact >= blocks.size(); }

    std::size_t rowCount() const { return firstRow.back(); }
    // The widest line in cells when rows are not wrapped: never less than the truth
    // for the lines measured so far, and for all of them once `complete`.
    std::size_t widestLine() const { return widest; }

    struct Row {
        std::size_t line = 0;
        std::size_t start = 0;
        std::size_t end = 0;
    };
    Row row(std::size_t index) const;

    struct Place {
        std::size_t row = 0;
        std::size_t column = 0;  // in cells
    };
    Place placeOf(std::size_t position) const;
    // The cluster boundary of the row at or before the cell `column`.
    std::size_t positionAt(std::size_t row, std::size_t column) const;

    // A row that moves with the rows around it when counts before it change.
    void setAnchor(std::size_t row) { anchorRow = row; }
    std::size_t anchor() const { return anchorRow; }

  private:
    // A line of a measured block that takes more than one row.
    struct Tall {
        std::size_t line = 0;         // within its block
        std::size_t rows = 0;         // laid out, plus an estimate of the rest if unfinished
        std::size_t extraBefore = 0;  // rows beyond one per line before it in the block
        // Long lines keep their row starts (from the line's start, the first 0); the last
        // of them ends at `laidTo`, short of the line's end while it is unfinished.
        std::vector<std::size_t> starts;
        std::size_t laidTo = 0;
        bool finished = true;
    };
    struct Block {
        std::size_t lines = 0;
        std::size_t rows = 0;
        bool measured = false;
        std::size_t unfinished = 0;  // tall lines not laid out to their end
        std::vector<Tall> tall;      // by line
        bool exact() const { return measured && unfinished == 0; }
    };
    struct Located {
        std::size_t block = 0;
        std::size_t lineInBlock = 0;
        std::size_t inLine = 0;  // row within the line
        Tall* tall = nullptr;
    };

    std::vector<Block> estimateBlocks(std::size_t fromLine, std::size_t toLine) const;
    std::size_t estimate(std::size_t lines, std::size_t span) const;
    std::size_t blockOfLine(std::size_t line) const;
    std::size_t blockOfRow(std::size_t row) const;
    void renumber();
    void setBlockRows(std::size_t block, std::size_t rows) const;
    void measureBlock(std::size_t block) const;
    void measureLine(Block& block, std::size_t lineInBlock, std::size_t start, std::size_t length,
                     bool simple) const;
    void recount(std::size_t block) const;
    void extend(Tall& tall, std::size_t start, std::size_t length, std::size_t untilUnits,
                std::size_t untilRows) const;
    void relayOutLongLine(Tall& tall, std::size_t start, std::size_t length, std::size_t offset,
                          std::size_t removed, std::size_t inserted) const;
    Located locateRow(std::size_t index) const;
    std::size_t rowInBlock(const Block& block, std::size_t lineInBlock) const;
    void noteInexact(std::size_t block) const;
    bool editInBlock(std::size_t block, std::size_t first, std::size_t oldLast, std::size_t newLast,
                     std::size_t position, std::size_t removed, std::size_t inserted);

    const TextBuffer& buffer;
    mutable std::vector<Block> blocks{Block{1, 1, false, 0, {}}};
    mutable std::vector<std::size_t> firstLine{0, 1};  // of each block, then the total
    mutable std::vector<std::size_t> firstRow{0, 1};   // of each block, then the total
    mutable std::size_t firstInexact = 0;              // no block before it needs work
    mutable std::size_t widest = 0;
    mutable std::size_t anchorRow = 0;
    std::size_t columns = 80;
    bool wrap = true;
    std::size_t textSize = 0;  // as last laid out
};

}  // namespace lumvex
