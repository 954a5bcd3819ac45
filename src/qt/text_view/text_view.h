#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFont>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "qt/text_view/row_layout.h"
#include "qt/text_view/row_painter.h"
#include "text/selection.h"
#include "text/text_buffer.h"

namespace lumvex {

// The editing surface of a document window. It draws only the rows in view, on a grid
// of fixed-pitch cells, so one line of many megabytes costs no more than a short one;
// the text widgets that lay out whole paragraphs take minutes on such input. The cursor
// moves between grapheme clusters, never inside one. The text belongs to the document;
// the view shows and edits it and must not outlive it.
class TextView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit TextView(TextBuffer& text, QWidget* parent = nullptr);

    // The text may be loaded while the view is hidden and not laid out; the layout is
    // made once here.
    void finishFilling();

    const TextBuffer& document() const { return buffer; }
    // A copy of the selection, valid until the next call.
    std::u16string_view selectedText() const;
    std::size_t cursorPosition() const { return selection.cursor(); }
    std::size_t anchorPosition() const { return selection.anchor(); }
    // Moves the cursor to the start of the cluster at `position`.
    void setCursorPosition(std::size_t position, bool keepAnchor = false);
    // Scrolls the cursor's row to the middle of the view, as far as the text allows.
    void centerCursor();
    bool hasSelection() const { return selection.hasSelection(); }
    std::size_t selectionStart() const { return selection.start(); }
    std::size_t selectionEnd() const { return selection.end(); }
    // Selects from `from` to `to`; the cursor stands at `to`.
    void select(std::size_t from, std::size_t to);
    // The cell of the character at `position`, in viewport coordinates, and the
    // position nearest to a point in them.
    QRect cellRect(std::size_t position) const;
    std::size_t positionAtPoint(QPoint point) const;
    // Text being composed in an input method, shown at the cursor but not yet typed.
    const QString& preeditText() const { return preedit; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    bool wordWrap() const { return wrap; }
    // The laid-out rows, and how many characters a wrapped row holds. Far from the rows
    // shown, counts may be estimates until the view has been idle for a while.
    std::size_t rowCount() const { return layout.rowCount(); }
    bool rowsExact() const { return layout.complete(); }
    std::size_t rowWidth() const { return layout.width(); }
    // A copy of the text of a visual row (valid until the next call), and the row and
    // cell column of a position.
    std::u16string_view rowText(std::size_t row) const;
    RowLayout::Place placeOf(std::size_t position) const { return layout.placeOf(position); }
    void setWordWrap(bool on);
    void setTextFont(const QFont& font);

    bool canUndo() const { return buffer.canUndo(); }
    bool canRedo() const { return buffer.canRedo(); }

    // Inserts at the cursor in place of the selection, as typing does.
    void insertText(const QString& text);
    // Replaces a stretch of text as one step of undo and puts the cursor after it.
    void replaceText(std::size_t position, std::size_t count, std::u16string_view with);
    // An edit that may change the text anywhere, such as replacing every match, as one
    // step of undo: `edit` counts its changes or gives the error that left the text as it
    // was. Returns the count.
    using WideEdit = std::function<Status(TextBuffer& text, std::size_t& changes)>;
    std::size_t editThroughout(const WideEdit& edit);

    // Points added to the chosen font by zooming; 0 is the font itself.
    int zoomSteps() const { return zoom; }
    // Where selecting publishes the selected text and whence the middle button pastes:
    // the X11 selection, on platforms that have one.
    void setSelectionClipboardMode(QClipboard::Mode mode) { selectionMode = mode; }

  public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void deleteSelection();
    void zoomIn();
    void zoomOut();
    void resetZoom();

  signals:
    void edited();
    // The cursor or the selection changed, by a move or by an edit.
    void cursorMoved();
    // An edit could not be made (too little memory); the text is unchanged.
    void editFailed(const QString& message);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab types a tab here, as in any word processor, instead of moving the focus;
    // Strg+Tab and Strg+Umschalt+Tab move it.
    bool focusNextPrevChild(bool) override { return false; }

  private:
    static constexpr int kMargin = 4;  // between the view's left edge and the text

    void replaceRange(std::size_t position, std::size_t count, std::u16string_view with,
                      bool typing);
    // Keys typed in place of the selection.
    void type(std::u16string_view keys);
    void editDone(std::size_t position, std::size_t inserted, const QString& removed);
    bool reportFailure(const Status& status);
    void eraseBackward(bool word);
    void eraseForward(bool word);
    bool moveCursorForKey(QKeyEvent* event);

    // Lays the rows out afresh, keeping the row that holds `top` (by default the text
    // now at the top) at the top of the view.
    void relayout(std::size_t top = SIZE_MAX);
    // Brings the scroll bars up to the row counts as they stand and keeps the first row
    // in view on the same text; measures on while counts are estimates.
    void followLayout();
    void updateScrollBars();
    void ensureCursorVisible();
    std::size_t totalRows() const { return layout.rowCount(); }
    std::size_t visibleRows() const;
    std::size_t visibleColumns() const;
    std::size_t positionAt(std::size_t row, std::size_t column) const {
        return layout.positionAt(row, column);
    }
    QRectF cursorCell(std::size_t position, std::size_t extraCells) const;
    std::size_t preeditCursorCells() const;
    std::size_t surroundingStart() const;
    std::size_t surroundingEnd() const;
    void applyFont(const QFont& font);
    // Tells the input method and assistive technology where the cursor went.
    void informAssistants();

    // Desktop editing habits, in text_view_desktop.cpp.
    void cursorChanged();
    bool handleDesktopKey(QKeyEvent* event);
    bool handleDesktopPress(QMouseEvent* event);
    bool handleDesktopMove(QMouseEvent* event);
    void selectLineAt(std::size_t position);
    void followPointer(QPoint point);
    void startDrag();
    void moveSelectionTo(std::size_t position);
    void publishSelection();
    void keepPublishedSelection();
    void showCaret();

    TextBuffer& buffer;
    Selection selection;
    // Typing after this long a pause is a new step to undo.
    static constexpr int kTypingPauseMs = 1000;
    QElapsedTimer typedAt;
    mutable std::u16string selectionCopy;
    RowLayout layout{buffer};
    std::size_t layoutSize = 0;  // the text's size when the rows were last brought up to date
    bool laidOut = false;
    QBasicTimer measureTimer;  // counts the rows that are still estimates while idle
    GridFont grid;
    std::size_t preferredColumn = 0;
    QString preedit;
    int preeditCursor = 0;
    bool preeditCursorShown = true;
    bool wrap = true;
    bool filling = true;
    double charWidth = 8;
    int lineHeight = 16;
    int ascent = 12;

    QFont chosenFont;
    int zoom = 0;
    int wheelZoom = 0;  // wheel turns short of a whole step
    QBasicTimer caretTimer;
    bool caretShown = true;
    QBasicTimer autoScrollTimer;
    QPoint pointer;  // where a selecting drag last saw the pointer
    std::uint64_t lastDoubleClick = 0;
    bool mayDragSelection = false;
    QPoint pressPoint;
    bool draggingOut = false;
    bool droppedInside = false;
    std::size_t dropCaret = SIZE_MAX;
    QClipboard::Mode selectionMode = QClipboard::Selection;
    QPointer<QMimeData> publishedSelection;
    std::size_t publishedFrom = 0;
    std::size_t publishedTo = 0;
};

}  // namespace lumvex
