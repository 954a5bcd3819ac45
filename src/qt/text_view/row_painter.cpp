/*
 * Draws one visual row of text on a fixed cell grid, joining single-cell characters into runs and
 * drawing every other cluster alone at its cell's x. GridFont measures the cell size once per font
 * and caches, per UTF-16 unit, whether its glyph fills exactly one cell; `setFont` must run before
 * `fitsOneCell`, since it sizes that cache.
 */
#include "qt/text_view/row_painter.h"

#include <QFontMetricsF>
#include <cmath>

#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_cells.h"

namespace lumvex {
namespace {

// C0 controls, DEL and the C1 range.
bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit < 0xA0);
}

// What a single-unit cluster shows as: controls as a dot, everything else as itself.
char16_t shownAs(char16_t unit) {
    return isControl(unit) ? u'\u00B7' : unit;
}

}  // namespace

void GridFont::setFont(const QFont& chosen) {
    font = chosen;
    QFontMetricsF const metrics(font);
    // Fractional: glyphs advance by e.g. 7.2 px, and rounding would drift along a row.
    width = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
    height = std::max(1, QFontMetrics(font).lineSpacing());
    above = QFontMetrics(font).ascent();
    // One entry per char16_t value: 0 unknown, 1 fits, 2 does not; reset because the answers
    // depend on the font.
    known.assign(0x10000, 0);
}

bool GridFont::fitsOneCell(char16_t unit) const {
    auto& answer = known[unit];
    if (answer == 0) {
        QChar const c(unit);
        auto const direction = c.direction();
        // Marks, surrogates, format and right-to-left characters, wide code points and glyphs
        // missing or off the cell width by 0.01 px or more never join a run.
        bool const fits = !c.isSurrogate() && !c.isMark() && c.category() != QChar::Other_Format &&
                          direction != QChar::DirR && direction != QChar::DirAL &&
                          direction != QChar::DirAN && !isWideCodePoint(unit) &&
                          QFontMetricsF(font).inFont(c) &&
                          std::abs(QFontMetricsF(font).horizontalAdvance(c) - width) < 0.01;
        answer = fits ? 1 : 2;
    }
    return answer == 1;
}

void drawRow(QPainter& painter, const GridFont& grid, std::u16string_view text,
             const RowToDraw& row, double left, double baseline) {
    ClusterWalker walker(text);
    QString run;
    double runLeft = 0;
    auto flush = [&] {
        if (!run.isEmpty()) {
            painter.drawText(QPointF(runLeft, baseline), run);
            run.clear();
        }
    };
    std::size_t column = 0;
    for (auto position = row.start; position < row.end;) {
        auto const end = std::min(row.end, walker.clusterEnd(position));
        auto const cells = walker.cellsOf(position, end, column);
        // `column` counts cells from the row start; from `shiftFrom` on, clusters are drawn
        // `shiftCells` further right.
        auto const shifted = position >= row.shiftFrom ? column + row.shiftCells : column;
        if (shifted >= row.lastColumn) {
            break;
        }
        auto const unit = text[position];
        if (shifted + cells > row.firstColumn) {
            // With `shifted` 12, `firstColumn` 10 and a 7.2 px cell, x is `left` + 14.4.
            auto const x =
                left + (static_cast<double>(shifted) - static_cast<double>(row.firstColumn)) *
                           grid.cellWidth();
            bool const single = end == position + 1;
            if (unit == u'\t') {
                // A tab draws nothing but ends the run, so the next run starts at its own x.
                flush();
            } else if (single && shifted >= row.firstColumn && grid.fitsOneCell(shownAs(unit))) {
                // A run assumes its cells follow each other, which the shift breaks, so a new run
                // starts there.
                if (run.isEmpty() || position == row.shiftFrom) {
                    flush();
                    runLeft = x;
                }
                run.append(QChar(shownAs(unit)));
            } else {
                flush();
                // Clusters cut by `firstColumn` are drawn alone and may start left of `left`.
                QString cluster = single && isControl(unit)
                                      ? QString(QChar(u'\u00B7'))
                                      : toQString(text.substr(position, end - position));
                painter.drawText(QPointF(x, baseline), cluster);
            }
        }
        column += cells;
        position = end;
    }
    flush();
}

std::size_t cellsOfString(const QString& text, std::size_t column) {
    auto const view = toView(text);
    return cellsBetween(view, 0, view.size(), column);
}

}  // namespace lumvex
