/*
 * A plain-text editing widget on a QAbstractScrollArea that shows a TextBuffer in a fixed-width
 * font, one cell per UTF-16 unit. relayout counts the visual rows of every line into rowFirst, and
 * when wrap is on it breaks lines at exactly wrapColumns cells. rowStart, placeOf and positionAt
 * translate between buffer positions and (row, column) through that table, and the vertical scroll
 * bar's value is the first row shown. Typing, deleting, pasting, replacing, undo and redo go to
 * the buffer and then through editDone, which lays everything out again, moves the cursor and
 * scrolls it into view. Keys, mouse and input method events all end in the same cursor and edit
 * calls, while cursor and anchor bound the selection.
 */
#include "output_document/qt/text_view.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "output_document/text_search.h"

namespace lumvex {
namespace {

// Shares the QString's storage instead of copying it, so the view stays valid only while that
// string lives unchanged.
std::u16string_view toView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// One cell per character keeps columns and positions in step; controls get a visible mark.
QChar shownAs(char16_t c) {
    // A tab takes one cell like any other unit and is drawn as a blank; it does not expand to a
    // tab stop.
    if (c == u'\t') {
        return QChar(u' ');
    }
    // C0 and C1 control units, line breaks among them, show as a middle dot.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return QChar(u'\u00B7');
    }
    return QChar(c);
}

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setAcceptDrops(true);
    setTextFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TextView::finishFilling() {
    // While filling is set, relayout and ensureCursorVisible return at once. Clearing the flag,
    // dropping the undo history so the filled text cannot be undone, and laying out once then
    // makes the text visible.
    filling = false;
    buffer.clearHistory();
    cursor = anchor = 0;
    relayout();
}

std::u16string_view TextView::selectedText() const {
    auto const from = std::min(cursor, anchor);
    // The copy is kept in selectionCopy, so the returned view stays valid only until the next
    // call.
    selectionCopy = buffer.copy(from, std::max(cursor, anchor) - from);
    return selectionCopy;
}

void TextView::setCursorPosition(std::size_t position, bool keepAnchor) {
    // Clamped to the text size. preferredColumn follows the new place, so a later Up or Down move
    // aims at this column.
    cursor = std::min(position, buffer.size());
    if (!keepAnchor) {
        anchor = cursor;
    }
    preferredColumn = placeOf(cursor).column;
    ensureCursorVisible();
    cursorChanged();
}

void TextView::select(std::size_t from, std::size_t to) {
    // The anchor lands at `from` and the cursor at `to`, which may lie before `from`; the view
    // scrolls to `to`.
    setCursorPosition(from);
    setCursorPosition(to, true);
}

void TextView::setWordWrap(bool on) {
    wrap = on;
    // With wrapping, no row is wider than the view, so no horizontal bar is needed.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayout();
}

void TextView::setTextFont(const QFont& font) {
    chosenFont = font;
    zoom = 0;
    applyFont(font);
}

void TextView::applyFont(const QFont& font) {
    setFont(font);
    QFontMetrics const metrics(font);
    // Fractional: glyphs advance by e.g. 7.2 px, and rounding would drift along a row.
    charWidth = std::max(1.0, QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')));
    // At least 1 px, since visibleRows and positionAtPoint divide by it.
    lineHeight = std::max(1, metrics.lineSpacing());
    ascent = metrics.ascent();
    relayout();
}

// --- layout ---------------------------------------------------------------------------

std::size_t TextView::visibleRows() const {
    // Counts whole rows only, at least 1; a partly visible bottom row is not counted here, and
    // paintEvent draws it separately.
    return static_cast<std::size_t>(std::max(1, viewport()->height() / lineHeight));
}

std::size_t TextView::visibleColumns() const {
    // For example, 580 px inside the margins at 7.2 px a cell gives floor(80.55) = 80 columns. The
    // result is never less than 1, which also keeps wrapColumns away from zero.
    return static_cast<std::size_t>(
        std::max(1.0, std::floor((viewport()->width() - 2 * kMargin) / charWidth)));
}

std::size_t TextView::rowsOfLine(std::size_t line) const {
    if (!wrap) {
        return 1;
    }
    auto const length = buffer.lineEnd(line) - buffer.lineStart(line);
    // Rounded up and at least 1, so an empty line still has its row; a 170-unit line at 80 columns
    // takes 3 rows.
    return std::max<std::size_t>(1, (length + wrapColumns - 1) / wrapColumns);
}

void TextView::relayout() {
    if (filling) {
        return;
    }
    // wrapColumns is fixed here, and every later position lookup uses it until the next relayout.
    wrapColumns = visibleColumns();
    auto const lines = buffer.lineCount();
    // rowFirst holds the first row of each line and, at the end, the total, so rowFirst[line + 1]
    // - rowFirst[line] is a line's row count.
    rowFirst.resize(lines + 1);
    rowFirst[0] = 0;
    longestLine = 0;
    // A line's span up to the next start holds its break too, so it is an upper bound of
    // its length: only lines near or past the limit need a look at the text itself, which
    // keeps this loop to the index alone for most lines.
    for (std::size_t line = 0; line < lines; ++line) {
        auto const span = line + 1 < lines ? buffer.lineStart(line + 1) - buffer.lineStart(line)
                                           : buffer.size() - buffer.lineStart(line);
        auto rows = std::size_t{1};
        // When wrapping, a span within wrapColumns means one row; at 80 columns a span of 81 that
        // includes "\n" is checked, and its 80 units still make 1 row. Without wrapping, only a
        // span beyond the widest line so far can raise the maximum, so longestLine ends as the
        // exact widest line. It stays 0 while wrapping.
        if (span > (wrap ? wrapColumns : longestLine)) {
            rows = rowsOfLine(line);
            if (!wrap) {
                longestLine = std::max(longestLine, buffer.lineEnd(line) - buffer.lineStart(line));
            }
        }
        rowFirst[line + 1] = rowFirst[line] + rows;
    }
    updateScrollBars();
    viewport()->update();
}

void TextView::updateScrollBars() {
    auto const rows = visibleRows();
    auto const total = totalRows();
    // The bar counts rows, and its top value leaves a full page of rows before the end.
    verticalScrollBar()->setPageStep(static_cast<int>(rows));
    verticalScrollBar()->setRange(0, static_cast<int>(total > rows ? total - rows : 0));
    auto const columns = visibleColumns();
    horizontalScrollBar()->setPageStep(static_cast<int>(columns));
    // One cell past the widest line leaves room for the caret after its end: 100 cells in an
    // 80-column view give a range up to 21.
    horizontalScrollBar()->setRange(
        0, static_cast<int>(!wrap && longestLine + 1 > columns ? longestLine + 1 - columns : 0));
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // While wrapping, only a change in column count alters the rows; any other resize needs new
    // bar ranges alone.
    if (wrap && visibleColumns() != wrapColumns) {
        relayout();
    } else {
        updateScrollBars();
    }
}

// The text of a visual row; `rowEnd` receives where it ends.
std::size_t TextView::rowStart(std::size_t row, std::size_t* rowEnd) const {
    auto const line = static_cast<std::size_t>(
        std::upper_bound(rowFirst.begin(), rowFirst.end() - 1, row) - rowFirst.begin() - 1);
    auto const lineStart = buffer.lineStart(line);
    auto const lineEnd = buffer.lineEnd(line);
    if (!wrap) {
        *rowEnd = lineEnd;
        return lineStart;
    }
    // Clamped to the line end, so a row's text never runs into the line break or the next line.
    auto const start = std::min(lineEnd, lineStart + (row - rowFirst[line]) * wrapColumns);
    *rowEnd = std::min(lineEnd, start + wrapColumns);
    return start;
}

TextView::RowPlace TextView::placeOf(std::size_t position) const {
    auto const line = buffer.lineOf(position);
    // A position inside a line break counts as the end of its line.
    auto const offset = std::min(position, buffer.lineEnd(line)) - buffer.lineStart(line);
    if (!wrap) {
        return {line, offset};
    }
    // The line's last row is the limit, so the end of a line whose length is a multiple of
    // wrapColumns stays at the end of its last row. At 80 columns, offset 160 in a 160-unit line
    // gives row 1, column 80, not an empty row 2, while offset 80 in a longer line gives the
    // second row, column 0.
    auto const inLine = std::min(offset / wrapColumns, rowsOfLine(line) - 1);
    return {rowFirst[line] + inLine, offset - inLine * wrapColumns};
}

std::size_t TextView::positionAt(std::size_t row, std::size_t column) const {
    // A row below the text means the last row, and a column past the row's end means that end.
    row = std::min(row, totalRows() - 1);
    std::size_t end = 0;
    auto const start = rowStart(row, &end);
    return std::min(end, start + column);
}

std::size_t TextView::positionAtPoint(QPoint point) const {
    auto const row = static_cast<std::size_t>(verticalScrollBar()->value()) +
                     static_cast<std::size_t>(std::max(0, point.y()) / lineHeight);
    // Half a cell is added so a click snaps to the nearer cell boundary; at 8 px a cell, a click 3
    // px into cell 5 gives column 5, and one 5 px into it gives column 6.
    auto const x = std::max(0.0, point.x() - kMargin + charWidth / 2);
    auto const column = static_cast<std::size_t>(horizontalScrollBar()->value()) +
                        static_cast<std::size_t>(x / charWidth);
    return positionAt(row, column);
}

void TextView::ensureCursorVisible() {
    if (filling) {
        return;
    }
    auto const place = placeOf(cursor);
    auto* vertical = verticalScrollBar();
    auto const rows = visibleRows();
    // Scrolls by the least amount, either up so the row is first or down so it is the last whole
    // row shown.
    if (place.row < static_cast<std::size_t>(vertical->value())) {
        vertical->setValue(static_cast<int>(place.row));
    } else if (place.row >= static_cast<std::size_t>(vertical->value()) + rows) {
        vertical->setValue(static_cast<int>(place.row + 1 - rows));
    }
    if (!wrap) {
        auto* horizontal = horizontalScrollBar();
        auto const columns = visibleColumns();
        if (place.column < static_cast<std::size_t>(horizontal->value())) {
            horizontal->setValue(static_cast<int>(place.column));
        } else if (place.column >= static_cast<std::size_t>(horizontal->value()) + columns) {
            horizontal->setValue(static_cast<int>(place.column + 1 - columns));
        }
    }
}

// --- painting -------------------------------------------------------------------------

QString TextView::displayRow(std::size_t from, std::size_t to) const {
    // One QChar per unit. The buffer hands over the text between `from` and `to` in stretches, and
    // each stretch is written in order.
    QString row(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    qsizetype at = 0;
    buffer.forEachStretch(from, to, [&](std::u16string_view stretch) {
        for (auto const unit : stretch) {
            row[at++] = shownAs(unit);
        }
    });
    return row;
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    auto const firstRow = static_cast<std::size_t>(verticalScrollBar()->value());
    auto const firstColumn = wrap ? 0 : static_cast<std::size_t>(horizontalScrollBar()->value());
    // One more column and one more row than fully fit, so that partly visible cells at the right
    // and bottom edges are drawn too.
    auto const columns = visibleColumns() + 1;
    auto const selFrom = std::min(cursor, anchor);
    auto const selTo = std::max(cursor, anchor);
    auto const highlight = palette().color(QPalette::Highlight);
    auto const highlightedText = palette().color(QPalette::HighlightedText);
    for (std::size_t i = 0; i <= visibleRows() && firstRow + i < totalRows(); ++i) {
        std::size_t end = 0;
        auto const lineStart = rowStart(firstRow + i, &end);
        auto const start = std::min(end, lineStart + firstColumn);
        auto const stop = std::min(end, start + columns);
        int const top = static_cast<int>(i) * lineHeight;
        auto const row = displayRow(start, stop);
        painter.drawText(kMargin, top + ascent, row);
        // The selFrom <= stop test lets a selection that starts at the row's end still mark the
        // row, as when it covers the line break.
        if (selFrom < selTo && selFrom <= stop && selTo > start) {
            auto const a = std::max(selFrom, start) - start;
            auto const b = std::min(selTo, stop) - start;
            // At least one cell wide, so a row whose selected part is only its line break still
            // shows as highlighted.
            QRectF const selected(kMargin + static_cast<double>(a) * charWidth, top,
                                  static_cast<double>(std::max<std::size_t>(1, b - a)) * charWidth,
                                  lineHeight);
            // The selected part again, in the selection's own colours.
            painter.save();
            painter.setClipRect(selected);
            painter.fillRect(selected, highlight);
            painter.setPen(highlightedText);
            painter.drawText(kMargin, top + ascent, row);
            painter.restore();
        }
    }
    // SIZE_MAX means there is no drop caret.
    if (dropCaret != SIZE_MAX) {
        auto const place = placeOf(dropCaret);
        // A caret left of the first shown column is skipped.
        if (place.row >= firstRow && place.column >= firstColumn) {
            auto const x = kMargin + static_cast<double>(place.column - firstColumn) * charWidth;
            int const y = static_cast<int>(place.row - firstRow) * lineHeight;
            painter.fillRect(QRectF(x, y, 2, lineHeight), palette().color(QPalette::Text));
        }
    }
    if (hasFocus() && caretShown) {
        auto const place = placeOf(cursor);
        if (place.row >= firstRow && place.column >= firstColumn) {
            auto const x = kMargin + static_cast<double>(place.column - firstColumn) * charWidth;
            int const y = static_cast<int>(place.row - firstRow) * lineHeight;
            painter.fillRect(QRectF(x, y, 2, lineHeight), palette().color(QPalette::Text));
        }
    }
}

// --- editing --------------------------------------------------------------------------

bool TextView::reportFailure(const Status& status) {
    // Returns true when the status holds an error, after emitting editFailed; callers go on only
    // when it returns false.
    if (status) {
        return false;
    }
    emit editFailed(QString::fromStdString(status.error().message()));
    return true;
}

void TextView::editDone(std::size_t cursorAt) {
    // relayout rebuilds rowFirst for every line and can throw bad_alloc while resizing it.
    cursor = anchor = cursorAt;
    try {
        relayout();
    } catch (const std::bad_alloc&) {
        // No room for the new rows: the edit is taken back rather than shown half.
        RestoredText restored;
        // The cursor is clamped because the restored text may be shorter.
        if (buffer.undo(restored)) {
            cursor = anchor = std::min(cursor, buffer.size());
        }
        relayout();
        emit editFailed(QString::fromStdString(editOutOfMemory().message()));
        cursorChanged();
        return;
    }
    preferredColumn = placeOf(cursor).column;
    ensureCursorVisible();
    emit edited();
    cursorChanged();
}

void TextView::replaceRange(std::size_t position, std::size_t count, std::u16string_view with,
                            bool typing) {
    // Replacing nothing with nothing changes nothing and records no edit.
    if (count == 0 && with.empty()) {
        return;
    }
    keepPublishedSelection();
    if (!reportFailure(buffer.replace(position, count, with, typing))) {
        // The cursor goes to the end of the inserted text.
        editDone(position + with.size());
    }
}

void TextView::replaceText(std::size_t position, std::size_t count, std::u16string_view with) {
    replaceRange(position, count, with, false);
}

std::size_t TextView::replaceAll(std::u16string_view needle, std::u16string_view with,
                                 const SearchOptions& options) {
    keepPublishedSelection();
    std::size_t replaced = 0;
    // lumvex::replaceAll reports the number of matches through `replaced`; with none, the text is
    // unchanged and no layout is done. The cursor is clamped because the text may have shrunk.
    if (!reportFailure(lumvex::replaceAll(buffer, needle, with, options, replaced)) &&
        replaced > 0) {
        editDone(std::min(cursor, buffer.size()));
    }
    return replaced;
}

void TextView::insertText(const QString& text) {
    auto const from = std::min(cursor, anchor);
    // Replaces the selection; a single unit is passed to the buffer as typing.
    replaceRange(from, std::max(cursor, anchor) - from, toView(text), text.size() == 1);
}

void TextView::undo() {
    RestoredText restored;
    keepPublishedSelection();
    if (buffer.canUndo() && !reportFailure(buffer.undo(restored))) {
        // The cursor goes to the end of the restored text.
        editDone(restored.position + restored.length);
    }
}

void TextView::redo() {
    RestoredText restored;
    keepPublishedSelection();
    if (buffer.canRedo() && !reportFailure(buffer.redo(restored))) {
        editDone(restored.position + restored.length);
    }
}

void TextView::cut() {
    // With no selection, copy does nothing and the empty insert that follows changes nothing.
    copy();
    insertText(QString());
}

void TextView::copy() {
    if (cursor != anchor) {
        QGuiApplication::clipboard()->setText(toQString(selectedText()));
    }
}

void TextView::paste() {
    auto const text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        insertText(text);
    }
}

void TextView::selectAll() {
    anchor = 0;
    cursor = buffer.size();
    cursorChanged();
}

std::size_t TextView::stepLeft(std::size_t position) const {
    if (position == 0) {
        return 0;
    }
    // "\r\n" is a single step, so the cursor never stops between its two units.
    if (position >= 2 && buffer.at(position - 1) == u'\n' && buffer.at(position - 2) == u'\r') {
        return position - 2;
    }
    return position - 1;
}

std::size_t TextView::stepRight(std::size_t position) const {
    auto const size = buffer.size();
    if (position >= size) {
        return size;
    }
    if (buffer.at(position) == u'\r' && position + 1 < size && buffer.at(position + 1) == u'\n') {
        return position + 2;
    }
    return position + 1;
}

namespace {

// Words are runs of letters and digits; other signs form runs of their own, and blanks
// and line breaks lie between runs, as in word processors.
enum class Kind { Blank, Word, Sign };

Kind kindOf(char16_t unit) {
    QChar const c(unit);
    if (c.isSpace()) {
        return Kind::Blank;
    }
    return c.isLetterOrNumber() || unit == u'_' ? Kind::Word : Kind::Sign;
}

}  // namespace

// The start of the next word: past the rest of this run and the blanks after it.
std::size_t TextView::wordRight(std::size_t position) const {
    auto const size = buffer.size();
    // In "foo  bar", starting from 0 or from 3 both give 5.
    if (position < size && kindOf(buffer.at(position)) != Kind::Blank) {
        auto const kind = kindOf(buffer.at(position));
        while (position < size && kindOf(buffer.at(position)) == kind) {
            ++position;
        }
    }
    while (position < size && kindOf(buffer.at(position)) == Kind::Blank) {
        ++position;
    }
    return position;
}

// The start of this word, or of the one before when already there.
std::size_t TextView::wordLeft(std::size_t position) const {
    // From 5 in "foo  bar", the blanks take it back to 3 and the word to 0.
    while (position > 0 && kindOf(buffer.at(position - 1)) == Kind::Blank) {
        --position;
    }
    if (position > 0) {
        auto const kind = kindOf(buffer.at(position - 1));
        while (position > 0 && kindOf(buffer.at(position - 1)) == kind) {
            --position;
        }
    }
    return position;
}

void TextView::eraseBackward(bool word) {
    if (cursor != anchor) {
        insertText(QString());
    } else if (cursor > 0) {
        // Without a selection, deletes back to the word start or by one step, which takes a "\r\n"
        // as a whole.
        auto const from = word ? wordLeft(cursor) : stepLeft(cursor);
        replaceRange(from, cursor - from, {}, false);
    }
}

void TextView::eraseForward(bool word) {
    if (cursor != anchor) {
        insertText(QString());
    } else if (cursor < buffer.size()) {
        // Without a selection, deletes forward to the next word's start or by one step, which
        // takes a "\r\n" as a whole.
        replaceRange(cursor, (word ? wordRight(cursor) : stepRight(cursor)) - cursor, {}, false);
    }
}

// --- input ----------------------------------------------------------------------------

bool TextView::moveCursorForKey(QKeyEvent* event) {
    bool const select = event->modifiers() & Qt::ShiftModifier;
    bool const control = event->modifiers() & Qt::ControlModifier;
    auto const place = placeOf(cursor);
    auto const pageRows = visibleRows();
    std::size_t target = cursor;
    bool keepColumn = false;
    switch (event->key()) {
        case Qt::Key_Left:
            target = control ? wordLeft(cursor) : stepLeft(cursor);
            break;
        case Qt::Key_Right:
            target = control ? wordRight(cursor) : stepRight(cursor);
            break;
        case Qt::Key_Up:
            // Up on the first row goes to the text start, and Down on the last row goes to its
            // end.
            target = place.row == 0 ? 0 : positionAt(place.row - 1, preferredColumn);
            keepColumn = true;
            break;
        case Qt::Key_Down:
            target = place.row + 1 >= totalRows() ? buffer.size()
                                                  : positionAt(place.row + 1, preferredColumn);
            keepColumn = true;
            break;
        case Qt::Key_PageUp:
            // The view turns a page with the cursor, which keeps its place on screen.
            verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                          static_cast<int>(pageRows));
            // The cursor moves by the same number of rows, stopping at row 0; a PageDown row past
            // the end is clamped by positionAt.
            target = positionAt(place.row > pageRows ? place.row - pageRows : 0, preferredColumn);
            keepColumn = true;
            break;
        case Qt::Key_PageDown:
            verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                          static_cast<int>(pageRows));
            target = positionAt(place.row + pageRows, preferredColumn);
            keepColumn = true;
            break;
        case Qt::Key_Home:
            target = control ? 0 : positionAt(place.row, 0);
            break;
        case Qt::Key_End:
            // SIZE_MAX / 2 still means past the row's end but keeps start + column in positionAt
            // from overflowing.
            target = control ? buffer.size() : positionAt(place.row, SIZE_MAX / 2);
            break;
        default:
            return false;
    }
    // setCursorPosition resets preferredColumn to the column reached, and vertical moves put the
    // earlier value back. A cursor at column 30 that passes through a 10-cell row therefore
    // returns to column 30 on the next longer row.
    auto const column = preferredColumn;
    setCursorPosition(target, select);
    if (keepColumn) {
        preferredColumn = column;
    }
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // Keys taken by handleDesktopKey or by cursor movement go no further.
    if (handleDesktopKey(event) || moveCursorForKey(event)) {
        return;
    }
    bool const control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Backspace:
            eraseBackward(control);
            return;
        case Qt::Key_Delete:
            eraseForward(control);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter inserts a lone "\n", whatever line breaks the text already uses.
            insertText(QStringLiteral("\n"));
            return;
        default:
            break;
    }
    auto const typed = event->text();
    // Text that starts with a control unit other than tab, and any text typed with Ctrl held, is
    // not inserted and goes to the base class.
    bool const printable =
        !typed.isEmpty() && (typed[0] >= QChar(u' ') || typed[0] == QChar(u'\t'));
    if (printable && !control) {
        insertText(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TextView::mousePressEvent(QMouseEvent* event) {
    if (handleDesktopPress(event)) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Shift-click extends the selection from the anchor.
        setCursorPosition(positionAtPoint(event->position().toPoint()),
                          event->modifiers() & Qt::ShiftModifier);
    }
}

// A double click selects the word, or the run of signs or blanks, under the pointer.
void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    lastDoubleClick = event->timestamp();  // a press soon after makes it a triple click
    auto const at = positionAtPoint(event->position().toPoint());
    auto const size = buffer.size();
    auto const breaks = [&](std::size_t i) {
        return buffer.at(i) == u'\r' || buffer.at(i) == u'\n';
    };
    // A double click on a line break or past the end only places the cursor.
    if (at >= size || breaks(at)) {
        setCursorPosition(at);
        return;
    }
    auto const kind = kindOf(buffer.at(at));
    auto from = at;
    // Runs stop at line breaks, which would otherwise join a run of blanks since they count as
    // spaces.
    while (from > 0 && kindOf(buffer.at(from - 1)) == kind && !breaks(from - 1)) {
        --from;
    }
    auto to = at;
    while (to < size && kindOf(buffer.at(to)) == kind && !breaks(to)) {
        ++to;
    }
    setCursorPosition(from);
    setCursorPosition(to, true);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (handleDesktopMove(event)) {
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        followPointer(event->position().toPoint());
    }
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is inserted; text still being composed is not shown.
    if (!event->commitString().isEmpty()) {
        insertText(event->commitString());
    }
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        auto const place = placeOf(cursor);
        // A rectangle 2 px wide and one row high at kMargin, whose top is the cursor's row times
        // lineHeight.
        return QRect(kMargin, static_cast<int>(place.row) * lineHeight, 2, lineHeight);
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

}  // namespace lumvex
