/*
 * Implements the editor widget on a QAbstractScrollArea: it draws rows of a TextBuffer held by
 * reference, keeps a selection over it and turns keys, mouse and input-method events into buffer
 * edits. The vertical scroll bar's value is the layout's anchor row; followLayout keeps the two
 * equal and starts measureTimer while the layout is not complete. Edits go through replaceRange,
 * undo, redo or editThroughout; a failed Status is emitted as editFailed, and on success editDone
 * updates the layout, cursor, scroll position, accessibility and input method. While `filling` is
 * set, relayout and ensureCursorVisible return at once, until finishFilling lays out the whole
 * text.
 */
#include "qt/text_view/text_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "qt/text_view/qt_character_classes.h"
#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_cells.h"
#include "qt/text_view/text_view_accessible.h"

namespace lumvex {
TextView::TextView(TextBuffer& text, QWidget* parent)
    : QAbstractScrollArea(parent), buffer(text), selection(text, qtTextBoundaries()) {
    installTextViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setAcceptDrops(true);
    // Dragging or stepping the bar moves the layout's anchor, which chooses the first row drawn.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { layout.setAnchor(static_cast<std::size_t>(value)); });
    // applyFont, reached through setTextFont, caches the grid metrics and calls relayout.
    setTextFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// The layout is built once when filling ends, with the cursor at the start.
void TextView::finishFilling() {
    filling = false;
    selection.collapseTo(0);
    relayout();
}

// The result views the member selectionCopy, which rowText also overwrites, so it stays valid only
// until the next call to either.
std::u16string_view TextView::selectedText() const {
    selectionCopy = buffer.copy(selection.start(), selection.end() - selection.start());
    return selectionCopy;
}

void TextView::setCursorPosition(std::size_t position, bool keepAnchor) {
    buffer.endTypingGroup();  // what is typed after a move is a step of its own
    selection.moveTo(position, keepAnchor);
    // Up, Down and page keys aim at this column; moveCursorForKey puts the old value back after
    // vertical moves.
    preferredColumn = placeOf(selection.cursor()).column;
    ensureCursorVisible();
    cursorChanged();
    informAssistants();
}

// The first call collapses the selection at `from`, the second keeps it as anchor, so `to` may lie
// before `from` for a backward selection.
void TextView::select(std::size_t from, std::size_t to) {
    setCursorPosition(from);
    setCursorPosition(to, true);
}

// Tells the input method and assistive technology where the cursor went.
void TextView::informAssistants() {
    // Only the focused widget makes the input method query it again.
    if (hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }
    if (QAccessible::isActive()) {
        // Positions are narrowed to int, the type the accessibility events take.
        QAccessibleTextCursorEvent moved(this, static_cast<int>(selection.cursor()));
        QAccessible::updateAccessibility(&moved);
        if (hasSelection()) {
            QAccessibleTextSelectionEvent selected(this, static_cast<int>(selection.start()),
                                                   static_cast<int>(selection.end()));
            QAccessible::updateAccessibility(&selected);
        }
    }
}

void TextView::setWordWrap(bool on) {
    wrap = on;
    // Wrapped rows never exceed the view's width, so the horizontal bar is hidden.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayout();
    // The rows above the cursor change in number: bring its line back into view.
    if (!filling) {
        auto const row = placeOf(selection.cursor()).row;
        auto const rows = visibleRows();
        // E.g. the cursor on row 100 with 30 visible rows puts row 85 at the top, with the cursor
        // near the middle.
        verticalScrollBar()->setValue(static_cast<int>(row > rows / 2 ? row - rows / 2 : 0));
        ensureCursorVisible();
    }
}

void TextView::setTextFont(const QFont& font) {
    // Keeps the chosen font and resets zoom; applyFont alone leaves both as they were.
    chosenFont = font;
    zoom = 0;
    applyFont(font);
}

void TextView::applyFont(const QFont& font) {
    setFont(font);
    grid.setFont(font);
    // Cached copies of the grid metrics.
    charWidth = grid.cellWidth();
    lineHeight = grid.lineHeight();
    ascent = grid.ascent();
    relayout();
}

// Shares selectionCopy with selectedText, so a call to either ends the validity of the other's
// result.
std::u16string_view TextView::rowText(std::size_t row) const {
    auto const [line, start, end] = layout.row(row);
    selectionCopy = buffer.copy(start, end - start);
    return selectionCopy;
}

// --- layout ---------------------------------------------------------------------------

std::size_t TextView::visibleRows() const {
    // At least one row, even in a viewport lower than a line, so the page step stays positive.
    return static_cast<std::size_t>(std::max(1, viewport()->height() / grid.lineHeight()));
}

std::size_t TextView::visibleColumns() const {
    // The width inside both margins divided by the cell width, rounded down and at least 1; e.g.
    // 692 pixels inside the margins and 8-pixel cells give 86 columns.
    return static_cast<std::size_t>(
        std::max(1.0, std::floor((viewport()->width() - 2 * kMargin) / grid.cellWidth())));
}

// The default SIZE_MAX keeps the text now at the top of the view at the top; any other value
// anchors that position, and 0 goes to the start.
void TextView::relayout(std::size_t top) {
    if (filling) {
        return;
    }
    // The text at the top stays there, whatever its rows become.
    if (top == SIZE_MAX) {
        // Before the first layout there are no rows to ask, so the top is the start of the text.
        top =
            laidOut ? layout.row(static_cast<std::size_t>(verticalScrollBar()->value())).start : 0;
    }
    layout.setWrap(wrap, visibleColumns());
    layout.rebuild();
    laidOut = true;
    // The buffer size the rows were built for; editDone compares the new size with it to tell how
    // many units an edit removed.
    layoutSize = buffer.size();
    // The top text is found again by position because its row number changes when the wrap width
    // or the edit changes the rows above.
    layout.setAnchor(top == 0 ? 0 : placeOf(std::min(top, buffer.size())).row);
    followLayout();
    viewport()->update();
}

// updateScrollBars may narrow the range, making the bar clamp the anchor, so the clamped value is
// written back into the layout.
void TextView::followLayout() {
    auto const top = layout.anchor();
    updateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(top));
    layout.setAnchor(static_cast<std::size_t>(verticalScrollBar()->value()));
    if (!layout.complete() && !measureTimer.isActive()) {
        measureTimer.start(0, this);
    }
}

void TextView::updateScrollBars() {
    auto const rows = visibleRows();
    auto const total = totalRows();
    verticalScrollBar()->setPageStep(static_cast<int>(rows));
    // E.g. 500 rows with 40 visible gives a range of 0 to 460, so the last row can sit at the
    // bottom but not higher.
    verticalScrollBar()->setRange(0, static_cast<int>(total > rows ? total - rows : 0));
    auto const columns = visibleColumns();
    auto const widest = layout.widestLine();
    horizontalScrollBar()->setPageStep(static_cast<int>(columns));
    // One column past the widest line lets the cursor sit after a line's end; e.g. widest 120 and
    // 80 visible columns give 0 to 41. With wrap the range is 0.
    horizontalScrollBar()->setRange(
        0, static_cast<int>(!wrap && widest + 1 > columns ? widest + 1 - columns : 0));
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only a wrapped layout depends on the width, so a resize that keeps the column count, or any
    // resize without wrap, only adjusts the bars.
    if (wrap && visibleColumns() != layout.width()) {
        relayout();
    } else {
        updateScrollBars();
    }
}

std::size_t TextView::positionAtPoint(QPoint point) const {
    auto const row = static_cast<std::size_t>(verticalScrollBar()->value()) +
                     static_cast<std::size_t>(std::max(0, point.y()) / grid.lineHeight());
    // Half a cell is added so a click on the right half of a cell puts the cursor after it; e.g.
    // 13 pixels past the margin with 8-pixel cells gives (13 + 4) / 8, column 2.
    auto const x = std::max(0.0, point.x() - kMargin + grid.cellWidth() / 2);
    auto const column = (wrap ? 0 : static_cast<std::size_t>(horizontalScrollBar()->value())) +
                        static_cast<std::size_t>(x / grid.cellWidth());
    return positionAt(row, column);
}

// The cell at `position`, `extraCells` further right, in viewport coordinates: as wide as
// the character there, or one cell at the end of a row.
QRectF TextView::cursorCell(std::size_t position, std::size_t extraCells) const {
    auto const place = placeOf(position);
    auto width = std::size_t{1};
    if (auto const [line, start, end] = layout.row(place.row); position < end) {
        // At most 1024 units from the cursor are copied, and the first cluster among them is
        // measured at the cursor's column so a tab spans up to its stop.
        auto const text = buffer.copy(position, std::min<std::size_t>(end - position, 1024));
        width = cellsBetween(text, 0, nextClusterBoundary(text, 0), place.column);
    }
    auto const firstRow = static_cast<double>(verticalScrollBar()->value());
    auto const firstColumn = wrap ? 0.0 : static_cast<double>(horizontalScrollBar()->value());
    return QRectF(
        kMargin + (static_cast<double>(place.column + extraCells) - firstColumn) * grid.cellWidth(),
        (static_cast<double>(place.row) - firstRow) * grid.lineHeight(),
        static_cast<double>(width) * grid.cellWidth(), grid.lineHeight());
}

QRect TextView::cellRect(std::size_t position) const {
    // Positions past the end are clamped to the end.
    return cursorCell(std::min(position, buffer.size()), 0).toAlignedRect();
}

std::size_t TextView::preeditCursorCells() const {
    // Counted from the cursor's column so that tabs in the composed text meet the same stops as in
    // the row.
    return cellsOfString(preedit.left(preeditCursor), placeOf(selection.cursor()).column);
}

// Scrolls the least amount: up so the cursor's row comes first, or down so it comes last; e.g. row
// 50 with 30 rows visible from row 10 sets the value to 50 + 1 - 30 = 21.
void TextView::ensureCursorVisible() {
    if (filling) {
        return;
    }
    auto const place = placeOf(selection.cursor());
    followLayout();  // finding the cursor's row may have counted rows above the view
    auto* vertical = verticalScrollBar();
    auto const rows = visibleRows();
    if (place.row < static_cast<std::size_t>(vertical->value())) {
        vertical->setValue(static_cast<int>(place.row));
    } else if (place.row >= static_cast<std::size_t>(vertical->value()) + rows) {
        vertical->setValue(static_cast<int>(place.row + 1 - rows));
    }
    if (!wrap) {
        auto* horizontal = horizontalScrollBar();
        auto const columns = visibleColumns();
        // While composing, the point kept in view is the input method's cursor, past the text
        // cursor by preeditCursorCells.
        auto const column = place.column + (preedit.isEmpty() ? 0 : preeditCursorCells());
        if (column < static_cast<std::size_t>(horizontal->value())) {
            horizontal->setValue(static_cast<int>(column));
        } else if (column >= static_cast<std::size_t>(horizontal->value()) + columns) {
            horizontal->setValue(static_cast<int>(column + 1 - columns));
        }
    }
}

// --- painting -------------------------------------------------------------------------

void TextView::paintEvent(QPaintEvent*) {
    // A row touched by the selection is drawn twice: normally, then clipped to the selected cells
    // over the highlight, so the colour changes exactly at the selection's edge even inside a run.
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setLayoutDirection(Qt::LeftToRight);
    auto const cellWidth = grid.cellWidth();
    auto const lineHeight = grid.lineHeight();
    auto const firstRow = static_cast<std::size_t>(verticalScrollBar()->value());
    auto const firstColumn = wrap ? 0 : static_cast<std::size_t>(horizontalScrollBar()->value());
    // Two columns beyond the visible ones, so cells cut off at the right edge are still drawn.
    auto const lastColumn = firstColumn + visibleColumns() + 2;
    auto const selFrom = selection.start();
    auto const selTo = selection.end();
    auto const highlight = palette().color(QPalette::Highlight);
    // The rows first: finding them measures what is in view, and only what is in view.
    std::vector<RowLayout::Row> rows;
    // One row more than fits (i <= visibleRows) covers a row shown only in part at the bottom.
    for (std::size_t i = 0; i <= visibleRows() && firstRow + i < totalRows(); ++i) {
        rows.push_back(layout.row(firstRow + i));
    }
    // Only positions within the fetched rows are placed, so painting asks for no rows outside the
    // view.
    auto const inView = [&rows](std::size_t position) {
        return !rows.empty() && position >= rows.front().start && position <= rows.back().end;
    };
    auto const cursorPlace =
        inView(selection.cursor()) ? placeOf(selection.cursor()) : RowLayout::Place{SIZE_MAX, 0};
    auto const composing = preedit.isEmpty() ? 0 : cellsOfString(preedit, cursorPlace.column);
    auto const cellX = [&](std::size_t column) {
        return kMargin +
               (static_cast<double>(column) - static_cast<double>(firstColumn)) * cellWidth;
    };
    auto const highlightedText = palette().color(QPalette::HighlightedText);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const index = firstRow + i;
        auto const [line, start, end] = rows[i];
        int const top = static_cast<int>(i) * lineHeight;
        auto const text = buffer.copy(start, end - start);
        // Columns are absolute within the row, and drawRow leaves out the cells before
        // firstColumn.
        RowToDraw row{0, text.size(), firstColumn, lastColumn};
        // Only the cursor's row opens a gap of `composing` cells at the cursor, for the composed
        // text painted later.
        if (composing > 0 && index == cursorPlace.row) {
            row.shiftFrom = selection.cursor() - start;
            row.shiftCells = composing;
        }
        drawRow(painter, grid, text, row, kMargin, top + grid.ascent());
        // A selection that ends exactly at the row start is not on this row, while one starting at
        // the row end is, and the max with 1 gives it one cell so a selected line break shows.
        if (selFrom < selTo && selFrom <= end && selTo > start) {
            auto const a = std::max(selFrom, start) - start;
            auto const b = std::min(selTo, end) - start;
            // Counted from the row start so tabs before the selection place it in the right
            // column.
            auto const from = cellsBetween(text, 0, a);
            auto const to = from + std::max<std::size_t>(1, cellsBetween(text, a, b, from));
            QRectF const selected(cellX(from), top, static_cast<double>(to - from) * cellWidth,
                                  lineHeight);
            // The selected part again, in the selection's own colours.
            painter.save();
            painter.setClipRect(selected);
            painter.fillRect(selected, highlight);
            painter.setPen(highlightedText);
            drawRow(painter, grid, text, row, kMargin, top + grid.ascent());
            painter.restore();
        }
    }
    // SIZE_MAX means no drop caret.
    if (dropCaret != SIZE_MAX && inView(dropCaret)) {
        auto const place = placeOf(dropCaret);
        if (place.row >= firstRow && place.row <= firstRow + visibleRows()) {
            int const y = static_cast<int>(place.row - firstRow) * lineHeight;
            painter.fillRect(QRectF(cellX(place.column), y, 2, lineHeight),
                             palette().color(QPalette::Text));
        }
    }
    if (cursorPlace.row >= firstRow && cursorPlace.row <= firstRow + visibleRows()) {
        int const top = static_cast<int>(cursorPlace.row - firstRow) * lineHeight;
        auto const x = cellX(cursorPlace.column);
        if (!preedit.isEmpty()) {
            // Text being composed: drawn whole (the input method shapes it), underlined.
            painter.fillRect(QRectF(x, top, static_cast<double>(composing) * cellWidth, lineHeight),
                             palette().color(QPalette::Base));
            // The composed text is painted over a box of `composing` cells in the Base colour,
            // which covers the gap the row opened.
            painter.drawText(QPointF(x, top + grid.ascent()), preedit);
            // A one-pixel underline two pixels above the row's bottom.
            painter.fillRect(
                QRectF(x, top + lineHeight - 2, static_cast<double>(composing) * cellWidth, 1),
                palette().color(QPalette::Text));
        }
        // While composing, the blink flag gives way to the input method's choice: a Cursor
        // attribute of length 0 hides the cursor.
        if (hasFocus() && (preedit.isEmpty() ? caretShown : preeditCursorShown)) {
            auto const extra = preedit.isEmpty() ? 0 : preeditCursorCells();
            painter.fillRect(QRectF(cellX(cursorPlace.column + extra), top, 2, lineHeight),
                             palette().color(QPalette::Text));
        }
    }
}

// --- editing --------------------------------------------------------------------------

bool TextView::reportFailure(const Status& status) {
    // The sense is inverted: true means a failure was emitted, so callers go on only on false.
    if (status) {
        return false;
    }
    emit editFailed(QString::fromStdString(status.error().message()));
    return true;
}

// After `inserted` units took the place of `removed` ones at `position`.
void TextView::editDone(std::size_t position, std::size_t inserted, const QString& removed) {
    // The removed count follows from sizes; e.g. layoutSize 100, 5 units inserted and the buffer
    // now at 98 give 100 + 5 - 98 = 7 removed.
    auto const removedCount = layoutSize + inserted - buffer.size();
    try {
        layout.afterEdit(position, inserted);
        layoutSize = buffer.size();
    } catch (const std::bad_alloc&) {
        // No room for the new rows: the edit is taken back rather than shown half.
        RestoredText restored;
        // If the undo fails, position and inserted keep their values.
        if (buffer.undo(restored)) {
            position = std::min(position, buffer.size());
            inserted = 0;
        }
        relayout(0);  // the rows were left half made
        emit editFailed(QString::fromStdString(editOutOfMemory().message()));
    }
    // The cursor goes after the inserted text, or to the edit position when the edit was taken
    // back.
    selection.collapseTo(position + inserted);
    followLayout();
    viewport()->update();
    preferredColumn = placeOf(selection.cursor()).column;
    ensureCursorVisible();
    if (QAccessible::isActive()) {
        auto const at = static_cast<int>(position);
        // Undo and redo do not say what they took away, only how much.
        auto const gone = removed.size() == static_cast<qsizetype>(removedCount)
                              ? removed
                              : QString(static_cast<qsizetype>(removedCount), QChar(0xFFFC));
        // The inserted text is read back from the buffer, after the edit.
        auto const added = QString::fromStdU16String(buffer.copy(position, inserted));
        // Removal plus insertion sends one update event; an edit with neither sends nothing.
        if (!gone.isEmpty() && !added.isEmpty()) {
            QAccessibleTextUpdateEvent replaced(this, at, gone, added);
            QAccessible::updateAccessibility(&replaced);
        } else if (!gone.isEmpty()) {
            QAccessibleTextRemoveEvent erased(this, at, gone);
            QAccessible::updateAccessibility(&erased);
        } else if (!added.isEmpty()) {
            QAccessibleTextInsertEvent typed(this, at, added);
            QAccessible::updateAccessibility(&typed);
        }
    }
    emit edited();
    cursorChanged();
    informAssistants();
}

void TextView::replaceRange(std::size_t position, std::size_t count, std::u16string_view with,
                            bool typing) {
    // Returns before keepPublishedSelection and the buffer when there is nothing to do, so no
    // empty undo step is made.
    if (count == 0 && with.empty()) {
        return;
    }
    keepPublishedSelection();
    // The removed text must be copied before the buffer changes, and only when accessibility will
    // report it.
    auto const removed = QAccessible::isActive()
                             ? QString::fromStdU16String(buffer.copy(position, count))
                             : QString();
    if (!reportFailure(buffer.replace(position, count, with, typing))) {
        // A failed replace leaves the layout, selection and cursor as they were.
        editDone(position, with.size(), removed);
    }
}

void TextView::replaceText(std::size_t position, std::size_t count, std::u16string_view with) {
    replaceRange(position, count, with, false);
}

std::size_t TextView::editThroughout(const WideEdit& edit) {
    keepPublishedSelection();
    std::size_t changes = 0;
    // The line at the top is taken before the edit so the view reopens at that line, clamped to
    // the last line if the edit removed lines.
    auto const topLine = layout.row(static_cast<std::size_t>(verticalScrollBar()->value())).line;
    if (!reportFailure(edit(buffer, changes)) && changes > 0) {
        // Matches all over the text: the rows are counted afresh.
        relayout(buffer.lineStart(std::min(topLine, buffer.lineCount() - 1)));
        // Collapses the selection at the cursor, whose position came through the edit.
        selection.collapseTo(selection.cursor());
        preferredColumn = placeOf(selection.cursor()).column;
        ensureCursorVisible();
        emit edited();
        cursorChanged();
        informAssistants();
    }
    return changes;
}

void TextView::insertText(const QString& text) {
    auto const from = selection.start();
    // Replaces the selection, or inserts at the cursor when none; a one-unit text goes in with
    // typing set, longer text such as a paste without it.
    replaceRange(from, selection.end() - from, toView(text), text.size() == 1);
}

void TextView::type(std::u16string_view keys) {
    // A pause in typing ends the step to undo, as a move of the cursor does.
    if (typedAt.isValid() && typedAt.elapsed() > kTypingPauseMs) {
        buffer.endTypingGroup();
    }
    // Restarted on every keystroke, so the pause is measured from the last key.
    typedAt.start();
    auto const from = selection.start();
    replaceRange(from, selection.end() - from, keys, true);
}

void TextView::undo() {
    RestoredText restored;
    keepPublishedSelection();
    // canUndo is checked first so an empty history emits no failure; `restored` gives where the
    // text came back and its length, and editDone works out the removal from the sizes.
    if (buffer.canUndo() && !reportFailure(buffer.undo(restored))) {
        editDone(restored.position, restored.length, QString());
    }
}

void TextView::redo() {
    RestoredText restored;
    keepPublishedSelection();
    if (buffer.canRedo() && !reportFailure(buffer.redo(restored))) {
        editDone(restored.position, restored.length, QString());
    }
}

void TextView::cut() {
    // With nothing selected copy does nothing, and insertText replaces an empty range with
    // nothing, which replaceRange skips.
    copy();
    insertText(QString());
}

void TextView::copy() {
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(toQString(selectedText()));
    }
}

void TextView::paste() {
    auto const text = QGuiApplication::clipboard()->text();
    // An empty clipboard changes nothing.
    if (!text.isEmpty()) {
        insertText(text);
    }
}

void TextView::selectAll() {
    buffer.endTypingGroup();
    selection.selectAll();
    cursorChanged();
    informAssistants();
}

// A selection is erased whole whatever `word` is; otherwise from the start of the cluster or word
// before to the cursor, so a letter goes together with its accents.
void TextView::eraseBackward(bool word) {
    auto const cursor = selection.cursor();
    if (hasSelection()) {
        insertText(QString());
    } else if (cursor > 0) {
        auto const from = word ? selection.wordBefore(cursor) : selection.clusterBefore(cursor);
        replaceRange(from, cursor - from, {}, false);
    }
}

void TextView::eraseForward(bool word) {
    auto const cursor = selection.cursor();
    if (hasSelection()) {
        insertText(QString());
    } else if (cursor < buffer.size()) {
        // Mirrors eraseBackward: from the cursor to the end of the cluster or word after it.
        auto const to = word ? selection.wordAfter(cursor) : selection.clusterAfter(cursor);
        replaceRange(cursor, to - cursor, {}, false);
    }
}

// --- input ----------------------------------------------------------------------------

bool TextView::moveCursorForKey(QKeyEvent* event) {
    // Returns false for keys it does not move on, so keyPressEvent can handle them.
    bool const select = event->modifiers() & Qt::ShiftModifier;
    bool const control = event->modifiers() & Qt::ControlModifier;
    auto const cursor = selection.cursor();
    auto const place = placeOf(cursor);
    auto const pageRows = visibleRows();
    std::size_t target = cursor;
    bool keepColumn = false;
    switch (event->key()) {
        case Qt::Key_Left:
            target = control ? selection.wordBefore(cursor) : selection.clusterBefore(cursor);
            break;
        case Qt::Key_Right:
            target = control ? selection.wordAfter(cursor) : selection.clusterAfter(cursor);
            break;
        case Qt::Key_Up:
            // Up on the first row goes to the start of the text, Down on the last to its end.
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
            // Clamped at row 0 when fewer than a page of rows lie above.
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
            // A column past any real row length, for the end of the row.
            target = control ? buffer.size() : positionAt(place.row, SIZE_MAX / 2);
            break;
        default:
            return false;
    }
    // setCursorPosition sets preferredColumn to the new column; for vertical moves the old one is
    // put back, so going Down from column 30 through a 10-column row lands at column 30 again.
    auto const column = preferredColumn;
    setCursorPosition(target, select);
    if (keepColumn) {
        preferredColumn = column;
    }
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // Desktop keys are tried first, then cursor moves, then editing keys and typed text.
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
            // The line break the document has where the new line is made: CR LF in
            // Windows text. Pasted text keeps its own.
            type(buffer.lineEndingNear(selection.start()));
            return;
        default:
            break;
    }
    auto const typed = event->text();
    // Text from space up, and tab, is typed; other control characters go to the base class.
    bool const printable =
        !typed.isEmpty() && (typed[0] >= QChar(u' ') || typed[0] == QChar(u'\t'));
    // Control combinations are never typed as text, even when the key event carries some.
    if (printable && !control) {
        type(toView(typed));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TextView::mousePressEvent(QMouseEvent* event) {
    if (handleDesktopPress(event)) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Shift extends the selection from its anchor.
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
    // `from` and `to` bound the run found by the selection at the clicked position.
    auto const [from, to] = selection.runAt(at);
    if (from == to) {  // a line break or the end: nothing to select
        setCursorPosition(at);
        return;
    }
    setCursorPosition(from);
    setCursorPosition(to, true);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (handleDesktopMove(event)) {
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        // A drag with the left button held extends the selection to the pointer.
        followPointer(event->position().toPoint());
    }
}

// Composed text is shown at the cursor until the input method commits it; a commit may
// replace text around the cursor too, and all of it is one step to undo.
void TextView::inputMethodEvent(QInputMethodEvent* event) {
    auto const size = buffer.size();
    auto const commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        auto from = selection.start();
        auto to = selection.end();
        // replacementStart is relative to the cursor and may be negative; e.g. cursor 40, start -3
        // and length 3 replace 37 to 40.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            auto const start =
                static_cast<long long>(selection.cursor()) + event->replacementStart();
            // Computed in long long so a negative start survives, then clamped to the text.
            from = static_cast<std::size_t>(
                std::clamp<long long>(start, 0, static_cast<long long>(size)));
            to = std::min(size,
                          from + static_cast<std::size_t>(std::max(0, event->replacementLength())));
        }
        // The commit and the replaced range go in as one replaceRange, thus one step to undo.
        replaceRange(from, to - from, toView(commit), commit.size() == 1);
    }
    preedit = event->preeditString();
    // Without a Cursor attribute the composing cursor sits shown at the end of the composed text.
    preeditCursor = static_cast<int>(preedit.size());
    preeditCursorShown = true;
    for (auto const& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor = std::clamp(attribute.start, 0, static_cast<int>(preedit.size()));
            preeditCursorShown = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
            // Positions in the text that the surrounding-text query reported.
            auto const base = surroundingStart();
            auto const from = static_cast<std::size_t>(std::max(0, attribute.start));
            auto const to =
                static_cast<std::size_t>(std::max(0, attribute.start + attribute.length));
            // `base` is taken after any commit above, the same base the offsets reported to the
            // input method use.
            setCursorPosition(base + from);
            setCursorPosition(base + to, true);
        }
    }
    ensureCursorVisible();
    viewport()->update();
    event->accept();
}

// Input methods read the text around the cursor to suggest and correct words. The line
// can be megabytes long, so they get at most this much on either side.
constexpr std::size_t kSurrounding = 1024;

// The start of the cursor's line, or the start of the cluster about kSurrounding units before the
// cursor, so the window never begins mid-cluster; e.g. cursor 5000 on a line from 0 gives the
// cluster start at or before 3976.
std::size_t TextView::surroundingStart() const {
    auto const cursor = selection.cursor();
    auto const start = buffer.lineStart(buffer.lineOf(cursor));
    if (cursor - start <= kSurrounding) {
        return start;
    }
    return selection.clusterStart(cursor - kSurrounding);
}

// The end of the cursor's line, or the start of the cluster holding cursor + kSurrounding, so the
// window never ends mid-cluster.
std::size_t TextView::surroundingEnd() const {
    auto const cursor = selection.cursor();
    auto const end = buffer.lineEnd(buffer.lineOf(cursor));
    if (end - cursor <= kSurrounding) {
        return end;
    }
    return selection.clusterStart(cursor + kSurrounding);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto const text = [this](std::size_t from, std::size_t to) {
        return QString::fromStdU16String(buffer.copy(from, to - from));
    };
    // Positions are clamped into the window and made relative to its start, as ImSurroundingText
    // returned it; e.g. a window from 3976 and cursor 5000 give 1024.
    auto const offset = [this](std::size_t position) {
        auto const from = surroundingStart();
        return static_cast<int>(std::clamp(position, from, surroundingEnd()) - from);
    };
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImHints:
            return static_cast<int>(inputMethodHints());
        case Qt::ImCursorRectangle: {
            auto const extra = preedit.isEmpty() ? 0 : preeditCursorCells();
            // A two-pixel bar, past any composed cells, moved into widget coordinates by the
            // viewport's offset.
            auto rect = cursorCell(selection.cursor(), extra);
            rect.setWidth(2);
            return rect.translated(viewport()->pos()).toAlignedRect();
        }
        case Qt::ImAnchorRectangle: {
            auto rect = cursorCell(selection.anchor(), 0);
            rect.setWidth(2);
            return rect.translated(viewport()->pos()).toAlignedRect();
        }
        case Qt::ImFont:
            return font();
        case Qt::ImSurroundingText: {
            auto const from = surroundingStart();
            return text(from, surroundingEnd());
        }
        case Qt::ImCursorPosition:
            return offset(selection.cursor());
        case Qt::ImAnchorPosition:
            return offset(selection.anchor());
        case Qt::ImCurrentSelection: {
            // Selection ends are clamped to the window, so a selection reaching outside it is
            // reported cut to the window.
            auto const from =
                surroundingStart() + static_cast<std::size_t>(offset(selection.start()));
            auto const to = surroundingStart() + static_cast<std::size_t>(offset(selection.end()));
            return text(from, to);
        }
        case Qt::ImTextBeforeCursor: {
            auto const from = surroundingStart();
            return text(from, selection.cursor());
        }
        case Qt::ImTextAfterCursor:
            return text(selection.cursor(), surroundingEnd());
        case Qt::ImMaximumTextLength:
            return QVariant();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace lumvex
