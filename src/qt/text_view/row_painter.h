#pragma once

#include <QFont>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lumvex {

// The fixed-pitch font of the grid, and which characters it draws in exactly one cell.
class GridFont {
  public:
    void setFont(const QFont& font);

    double cellWidth() const { return width; }
    int lineHeight() const { return height; }
    int ascent() const { return above; }
    // True when the font itself has the character and advances one cell for it, so that
    // it can be drawn as part of a longer string without leaving the grid.
    bool fitsOneCell(char16_t unit) const;

  private:
    QFont font;
    double width = 8;
    int height = 16;
    int above = 12;
    mutable std::vector<std::uint8_t> known;  // per unit: 0 not yet asked, 1 fits, 2 not
};

// One row to draw: the clusters of [start, end), the cells before `firstColumn` left
// out (a row scrolled sideways), and from `shiftFrom` on moved right by `shiftCells`
// (room for text being composed).
struct RowToDraw {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t firstColumn = 0;
    std::size_t lastColumn = 0;
    std::size_t shiftFrom = static_cast<std::size_t>(-1);
    std::size_t shiftCells = 0;
};

// Draws a row with its baseline at `baseline` and cell 0 at `left`. Characters that fit
// the grid go out as runs; every other cluster is shaped by Qt on its own in its cells,
// with font fallback, so each script shows legibly; right-to-left text keeps logical
// order. Tabs are blank, and controls show as a centred dot in their one cell.
void drawRow(QPainter& painter, const GridFont& grid, std::u16string_view text,
             const RowToDraw& row, double left, double baseline);

// The cells of a string drawn at cell `column`.
std::size_t cellsOfString(const QString& text, std::size_t column = 0);

}  // namespace lumvex
