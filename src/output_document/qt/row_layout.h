#pragma once

#include <cstddef>
#include <vector>

#include "output_document/text_buffer.h"

namespace lumvex {

// The visual rows of a document: one per line, or with wrapping the rows that each line
// breaks into at word boundaries. Rows are counted for every line but laid out cell by
// cell only when asked for, so painting touches the rows in view alone. Lines of many
// thousand characters keep their row starts, and an edit inside one lays out again only
// from the edited row until the rows meet the old ones.
class RowLayout {
  public:
    explicit RowLayout(const TextBuffer& buffer) : buffer(buffer) {}

    // Takes effect with the next `rebuild`.
    void setWrap(bool on, std::size_t columns);
    bool wraps() const { return wrap; }
    std::size_t width() const { return columns; }
    void rebuild();

    // Once a stretch of text at `position` has been replaced by `inserted` units (by an
    // edit, undo or redo).
    void afterEdit(std::size_t position, std::size_t inserted);

    std::size_t rowCount() const { return rowFirst.back(); }
    // The widest line in cells when rows are not wrapped (never less than the truth).
    std::size_t widestLine() const { return widest; }
    std::size_t firstRowOf(std::size_t line) const { return rowFirst[line]; }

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

  private:
    struct LongLine {
        std::size_t line = 0;
        std::vector<std::size_t> starts;  // from the line's start; the first is 0
    };

    std::size_t measureLine(std::size_t line);
    std::vector<std::size_t> layOut(std::size_t line, std::size_t fromOffset) const;
    std::size_t relayOutLongLine(LongLine& entry, std::size_t offset, std::size_t removed,
                                 std::size_t inserted) const;
    const LongLine* longLine(std::size_t line) const;
    std::size_t rowsOf(std::size_t line) const { return rowFirst[line + 1] - rowFirst[line]; }

    const TextBuffer& buffer;
    std::vector<std::size_t> rowFirst{0, 1};  // first row of each line, then the total
    std::vector<LongLine> longLines;          // sorted by line
    std::size_t columns = 80;
    std::size_t widest = 0;
    bool wrap = true;
    std::size_t textSize = 0;  // as last laid out
};

}  // namespace lumvex
