// What a text field on the desktop does besides typing: the context menu, drag and
// drop, the blinking caret, triple clicks, scrolling while selecting, the X11 selection,
// leaving the view with the keyboard, and zoom.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>
#include <QWheelEvent>
#include <chrono>
#include <string>

#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"
#include "qt/text_view/view_context_menu.h"

namespace lumvex {
namespace {

constexpr int kAutoScrollInterval = 40;  // ms between steps while selecting beyond the view
constexpr int kMaxZoom = 48;             // points beyond the chosen font
constexpr double kSmallestPoints = 4;

// What a view offers as the X11 selection. The text is read only when a program asks
// for it, so selecting many megabytes costs nothing until someone pastes them; once
// the selection is gone, the text that was selected last stays on offer.
class LiveSelection final : public QMimeData {
  public:
    explicit LiveSelection(const TextView& view) : view(&view) {}

    void follow() { frozen.reset(); }
    void freeze(QString text) { frozen = std::move(text); }
    bool followsView() const { return !frozen; }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override {
        return type.startsWith(QLatin1String("text/plain"));
    }

  protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (!hasFormat(type)) {
            return {};
        }
        if (frozen || !view) {
            return frozen.value_or(QString());
        }
        return toQString(view->selectedText());
    }

  private:
    QPointer<const TextView> view;
    std::optional<QString> frozen;
};

QFont zoomedFont(const QFont& font, int steps) {
    QFont result(font);
    if (font.pointSizeF() > 0) {
        result.setPointSizeF(font.pointSizeF() + steps);
    } else {
        result.setPixelSize(font.pixelSize() + steps);
    }
    return result;
}

double sizeOf(const QFont& font) {
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

// Rows or columns to scroll per step: more the farther the pointer is beyond the edge.
int scrollStep(int at, int extent, double unit) {
    if (at < 0) {
        return -(1 + static_cast<int>(-at / unit));
    }
    if (at >= extent) {
        return 1 + static_cast<int>((at - extent) / unit);
    }
    return 0;
}

}  // namespace

void TextView::cursorChanged() {
    showCaret();
    publishSelection();
    emit cursorMoved();
}

// --- caret ----------------------------------------------------------------------------

void TextView::showCaret() {
    caretShown = true;
    auto const flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus()) {
        caretTimer.start(flash / 2, this);
    } else {
        caretTimer.stop();
    }
    viewport()->update();
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    showCaret();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretTimer.stop();
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == caretTimer.timerId()) {
        caretShown = !caretShown;
        viewport()->update();
    } else if (event->timerId() == autoScrollTimer.timerId()) {
        auto const area = viewport()->rect();
        auto* vertical = verticalScrollBar();
        vertical->setValue(vertical->value() + scrollStep(pointer.y(), area.height(), lineHeight));
        if (!wrap) {
            auto* horizontal = horizontalScrollBar();
            horizontal->setValue(horizontal->value() +
                                 scrollStep(pointer.x(), area.width(), charWidth));
        }
        followPointer(pointer);
    } else if (event->timerId() == measureTimer.timerId()) {
        // Slices short enough that keys and paints never wait for them.
        bool const done = layout.measureSome(std::chrono::milliseconds(4));
        followLayout();
        if (done) {
            measureTimer.stop();
        }
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// --- keys -----------------------------------------------------------------------------

bool TextView::handleDesktopKey(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    switch (event->key()) {
        case Qt::Key_Tab:
            QWidget::focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
            return true;
        case Qt::Key_Backtab:
            QWidget::focusNextPrevChild(false);
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // where plus needs Umschalt, the same key without it
            zoomIn();
            return true;
        case Qt::Key_Minus:
            zoomOut();
            return true;
        case Qt::Key_0:
            resetZoom();
            return true;
        default:
            return false;
    }
}

// --- zoom -----------------------------------------------------------------------------

void TextView::zoomIn() {
    if (zoom < kMaxZoom) {
        applyFont(zoomedFont(chosenFont, ++zoom));
        ensureCursorVisible();
    }
}

void TextView::zoomOut() {
    if (sizeOf(chosenFont) + zoom - 1 >= kSmallestPoints) {
        applyFont(zoomedFont(chosenFont, --zoom));
        ensureCursorVisible();
    }
}

void TextView::resetZoom() {
    zoom = 0;
    applyFont(chosenFont);
    ensureCursorVisible();
}

void TextView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // High-resolution wheels send fractions of a notch; a step is taken per whole one.
    wheelZoom += event->angleDelta().y();
    for (; wheelZoom >= 120; wheelZoom -= 120) {
        zoomIn();
    }
    for (; wheelZoom <= -120; wheelZoom += 120) {
        zoomOut();
    }
    event->accept();
}

// --- mouse ----------------------------------------------------------------------------

void TextView::selectLineAt(std::size_t position) {
    auto const [from, to] = selection.lineAt(position);
    select(from, to);
}

bool TextView::handleDesktopPress(QMouseEvent* event) {
    auto const point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        auto* clipboard = QGuiApplication::clipboard();
        if (selectionMode == QClipboard::Selection && !clipboard->supportsSelection()) {
            return false;
        }
        auto const text = clipboard->text(selectionMode);  // read before the selection moves
        if (!text.isEmpty()) {
            setCursorPosition(positionAtPoint(point));
            insertText(text);
        }
        return true;
    }
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) {
        return false;
    }
    auto const at = positionAtPoint(point);
    if (lastDoubleClick != 0 &&
        event->timestamp() - lastDoubleClick <
            static_cast<std::uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        lastDoubleClick = 0;
        selectLineAt(at);
        return true;
    }
    // A press inside the selection may start dragging it; a release without a drag
    // puts the cursor there as usual.
    if (hasSelection() && at > selectionStart() && at < selectionEnd()) {
        mayDragSelection = true;
        pressPoint = point;
        return true;
    }
    return false;
}

bool TextView::handleDesktopMove(QMouseEvent* event) {
    if (!mayDragSelection) {
        return false;
    }
    if ((event->position().toPoint() - pressPoint).manhattanLength() >=
        QApplication::startDragDistance()) {
        mayDragSelection = false;
        startDrag();
    }
    return true;
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    autoScrollTimer.stop();
    if (mayDragSelection && event->button() == Qt::LeftButton) {
        mayDragSelection = false;
        setCursorPosition(positionAtPoint(event->position().toPoint()));
    }
}

// Extends the selection to the pointer; beyond the view's edge the view keeps scrolling
// towards it until the button is released or the pointer comes back.
void TextView::followPointer(QPoint point) {
    pointer = point;
    auto const area = viewport()->rect();
    QPoint const inside(std::clamp(point.x(), 0, std::max(0, area.width() - 1)),
                        std::clamp(point.y(), 0, std::max(0, area.height() - 1)));
    setCursorPosition(positionAtPoint(inside), true);
    if (area.contains(point)) {
        autoScrollTimer.stop();
    } else if (!autoScrollTimer.isActive()) {
        autoScrollTimer.start(kAutoScrollInterval, this);
    }
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    auto menu = makeViewContextMenu(*this);
    auto at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        auto const place = placeOf(selection.cursor());
        auto const firstRow = static_cast<std::size_t>(verticalScrollBar()->value());
        auto const firstColumn =
            wrap ? 0 : static_cast<std::size_t>(horizontalScrollBar()->value());
        auto const x = kMargin + static_cast<double>(
                                     place.column > firstColumn ? place.column - firstColumn : 0) *
                                     charWidth;
        auto const rows = place.row > firstRow ? place.row - firstRow : 0;
        at = viewport()->mapToGlobal(
            QPoint(static_cast<int>(x), static_cast<int>(rows + 1) * lineHeight));
    }
    menu->exec(at);
}

void TextView::centerCursor() {
    auto const row = placeOf(selection.cursor()).row;
    auto const half = visibleRows() / 2;
    verticalScrollBar()->setValue(static_cast<int>(row > half ? row - half : 0));
}

void TextView::deleteSelection() {
    if (hasSelection()) {
        insertText(QString());
    }
}

// --- drag and drop --------------------------------------------------------------------

void TextView::startDrag() {
    auto const from = selectionStart();
    auto const to = selectionEnd();
    auto* data = new QMimeData;
    data->setText(toQString(selectedText()));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    draggingOut = true;
    droppedInside = false;
    auto const action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    draggingOut = false;
    // Moved to another program: the text leaves this one, unless it changed meanwhile.
    if (action == Qt::MoveAction && !droppedInside && selectionStart() == from &&
        selectionEnd() == to) {
        replaceRange(from, to - from, {}, false);
    }
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    dropCaret = positionAtPoint(event->position().toPoint());
    viewport()->update();
    if (draggingOut) {
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction
                                                                        : Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void TextView::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret = SIZE_MAX;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent* event) {
    dropCaret = SIZE_MAX;
    auto const at = positionAtPoint(event->position().toPoint());
    if (draggingOut && !(event->modifiers() & Qt::ControlModifier)) {
        moveSelectionTo(at);
        droppedInside = true;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    auto const text = event->mimeData()->text();
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    setCursorPosition(at);
    insertText(text);
    select(at, at + static_cast<std::size_t>(text.size()));
    if (draggingOut) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
    setFocus();
}

// The selection goes to `position` as one step of undo: the stretch between the two
// places is rewritten with the selected text on its other side.
void TextView::moveSelectionTo(std::size_t position) {
    auto const from = selectionStart();
    auto const to = selectionEnd();
    if (position >= from && position <= to) {
        return;
    }
    auto const moved = buffer.copy(from, to - from);
    if (position > to) {
        auto with = buffer.copy(to, position - to);
        with += moved;
        replaceRange(from, position - from, with, false);
        select(position - moved.size(), position);
    } else {
        auto with = moved;
        with += buffer.copy(position, from - position);
        replaceRange(position, to - position, with, false);
        select(position, position + moved.size());
    }
}

// --- the X11 selection ----------------------------------------------------------------

void TextView::publishSelection() {
    auto* clipboard = QGuiApplication::clipboard();
    if (filling || (selectionMode == QClipboard::Selection && !clipboard->supportsSelection())) {
        return;
    }
    auto* live = static_cast<LiveSelection*>(publishedSelection.data());
    bool const owned = live && clipboard->mimeData(selectionMode) == live;
    if (hasSelection()) {
        publishedFrom = selectionStart();
        publishedTo = selectionEnd();
        if (owned) {
            live->follow();
        } else {
            live = new LiveSelection(*this);
            publishedSelection = live;
            clipboard->setMimeData(live, selectionMode);
        }
    } else if (owned && live->followsView()) {
        live->freeze(toQString(buffer.copy(publishedFrom, publishedTo - publishedFrom)));
    }
}

// Before an edit moves the text under it, the selection on offer keeps its words.
void TextView::keepPublishedSelection() {
    auto* live = static_cast<LiveSelection*>(publishedSelection.data());
    if (live && live->followsView() && hasSelection()) {
        live->freeze(toQString(selectedText()));
    }
}

}  // namespace lumvex
