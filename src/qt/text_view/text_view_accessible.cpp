/*
 * Lets screen readers and other assistive technology read and edit the document view through Qt's
 * accessibility interfaces. A factory, registered once, builds an adapter for each TextView. The
 * adapter answers questions about text, cursor, selection, geometry and boundaries from the view's
 * document and selection, and makes every edit through the view's replaceText. Incoming int
 * offsets are clamped to the document's size before they become positions. Word and sentence
 * boundaries are found with QTextBoundaryFinder in a bounded window around the offset, and
 * character boundaries with the cluster functions on a short copy, so a line of megabytes is never
 * copied whole.
 */
#include "qt/text_view/text_view_accessible.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_cells.h"
#include "qt/text_view/text_view.h"

namespace lumvex {
namespace {

// Words and sentences are looked for this far around an offset: a line can be megabytes.
constexpr std::size_t kReach = 1024;

// Qt calls the factory with each object's class name; only a widget named lumvex::TextView gets
// the adapter, and every other object gets null so that Qt falls back to its other factories.
QAccessibleInterface* createFor(const QString& className, QObject* object) {
    if (className == QLatin1String("lumvex::TextView") && object && object->isWidgetType()) {
        return new TextViewAccessible(static_cast<TextView*>(object));
    }
    return nullptr;
}

}  // namespace

void installTextViewAccessibility() {
    // A function-local static runs its initialiser only once, even across threads, so repeated
    // calls never register the factory twice.
    static bool const installed = [] {
        QAccessible::installFactory(createFor);
        return true;
    }();
    (void)installed;
}

TextViewAccessible::TextViewAccessible(TextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

TextView* TextViewAccessible::view() const {
    return static_cast<TextView*>(widget());
}

// The pointer must point at the matching base subobject, so the cast picks the interface that was
// asked for rather than returning this as it stands.
void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const {
    auto state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TextViewAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Name) {
        auto const name = widget()->accessibleName();
        // A view with no accessible name still gets a fixed label, so a screen reader has
        // something to announce.
        return name.isEmpty() ? QStringLiteral("Dokumenttext") : name;
    }
    return QAccessibleWidget::text(type);
}

// At most one selection is reported; for another index or an empty selection both offsets are 0.
void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    auto const cursor = view()->cursorPosition();
    auto const anchor = view()->anchorPosition();
    if (selectionIndex != 0 || cursor == anchor) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = static_cast<int>(std::min(cursor, anchor));
    *endOffset = static_cast<int>(std::max(cursor, anchor));
}

int TextViewAccessible::selectionCount() const {
    return view()->cursorPosition() != view()->anchorPosition() ? 1 : 0;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

// Setting the cursor where it already stands, without keeping the anchor, collapses the selection
// and leaves the cursor in place.
void TextViewAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        view()->setCursorPosition(view()->cursorPosition());
    }
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0 || startOffset < 0 || endOffset < 0) {
        return;
    }
    // The anchor is placed first and the cursor moved with the anchor kept, so the cursor ends at
    // endOffset; a start after the end gives a backward selection.
    view()->setCursorPosition(static_cast<std::size_t>(startOffset));
    view()->setCursorPosition(static_cast<std::size_t>(endOffset), true);
}

int TextViewAccessible::cursorPosition() const {
    return static_cast<int>(view()->cursorPosition());
}

void TextViewAccessible::setCursorPosition(int position) {
    view()->setCursorPosition(static_cast<std::size_t>(std::max(0, position)));
}

// Both ends are clamped so the copy stays inside the text: with size 10, offsets 4 and 20 give
// 4..10, and offsets 4 and 2 give an empty piece at 4.
QString TextViewAccessible::text(int startOffset, int endOffset) const {
    auto const& document = view()->document();
    auto const size = document.size();
    auto const from = std::min(size, static_cast<std::size_t>(std::max(0, startOffset)));
    auto const to = std::clamp(static_cast<std::size_t>(std::max(0, endOffset)), from, size);
    return toQString(document.copy(from, to - from));
}

int TextViewAccessible::characterCount() const {
    // The count is capped at INT_MAX because the interface counts in int.
    return static_cast<int>(std::min<std::size_t>(view()->document().size(), INT_MAX));
}

std::pair<int, int> TextViewAccessible::pieceAt(int offset,
                                                QAccessible::TextBoundaryType type) const {
    auto const& buffer = view()->document();
    auto const size = buffer.size();
    auto const at = std::min(size, static_cast<std::size_t>(std::max(0, offset)));
    auto const piece = [](std::size_t from, std::size_t to) {
        return std::pair<int, int>(static_cast<int>(from), static_cast<int>(to));
    };
    if (type == QAccessible::NoBoundary) {
        return piece(0, size);
    }
    if (type == QAccessible::CharBoundary) {
        // The cluster is looked for in a copy that starts at most 64 units before the offset and
        // holds up to 1024 units. For example, offset 100 copies from 36, and the cluster is
        // sought at index 64 of that copy.
        auto const from = at > 64 ? at - 64 : 0;
        auto const near = buffer.copy(from, std::min<std::size_t>(size - from, 1024));
        auto const start = clusterStartAt(near, at - from);
        return piece(from + start, from + nextClusterBoundary(near, start));
    }
    // Lines and paragraphs are the same here: a line ends at CR, LF or CR LF, included.
    auto const line = buffer.lineOf(at);
    auto const lineStart = buffer.lineStart(line);
    auto const lineEnd = buffer.lineEnd(line);
    auto const next = line + 1 < buffer.lineCount() ? buffer.lineStart(line + 1) : size;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        return piece(lineStart, next);
    }
    // An offset in the line break, or at the end of the text, yields just the break; at the very
    // end of the text next equals at and the piece is empty.
    if (at >= lineEnd) {
        return piece(at, std::max(at, next));  // the line break itself
    }
    // The window reaches at most kReach units each way and never crosses the line. With the line
    // at 0..9000 and offset 5000, it covers 3976..6024.
    auto const from = at - lineStart > kReach ? at - kReach : lineStart;
    auto const to = lineEnd - at > kReach ? at + kReach : lineEnd;
    auto const window = toQString(buffer.copy(from, to - from));
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               window);
    finder.setPosition(static_cast<qsizetype>(at - from));
    // Off a boundary, the finder steps back to the previous one; it returns -1 when there is none,
    // hence the clamp to 0.
    auto start = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    start = std::max<qsizetype>(0, start);
    finder.setPosition(start);
    auto end = finder.toNextBoundary();
    // With no boundary after the start, the piece runs to the window's end.
    if (end < 0) {
        end = window.size();
    }
    return piece(from + static_cast<std::size_t>(start), from + static_cast<std::size_t>(end));
}

QString TextViewAccessible::textOf(std::pair<int, int> piece, int* startOffset,
                                   int* endOffset) const {
    *startOffset = piece.first;
    *endOffset = piece.second;
    return text(piece.first, piece.second);
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    return textOf(pieceAt(offset, boundaryType), startOffset, endOffset);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    // The piece before is the one that holds the unit just before this piece's start; at the start
    // of the text it is empty at 0.
    auto const here = pieceAt(offset, boundaryType);
    if (here.first <= 0) {
        return textOf({0, 0}, startOffset, endOffset);
    }
    return textOf(pieceAt(here.first - 1, boundaryType), startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    // The piece after is the one that starts where this one ends; at the end of the text it is
    // empty at the end.
    auto const here = pieceAt(offset, boundaryType);
    auto const size = characterCount();
    if (here.second >= size) {
        return textOf({size, size}, startOffset, endOffset);
    }
    return textOf(pieceAt(here.second, boundaryType), startOffset, endOffset);
}

QRect TextViewAccessible::characterRect(int offset) const {
    auto const cell = view()->cellRect(static_cast<std::size_t>(std::max(0, offset)));
    // The cell is in viewport coordinates, but the interface wants screen coordinates.
    return QRect(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const {
    auto const local = view()->viewport()->mapFromGlobal(point);
    // Points outside the viewport map to no character, which is -1.
    if (!view()->viewport()->rect().contains(local)) {
        return -1;
    }
    return static_cast<int>(view()->positionAtPoint(local));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int) {
    // Only the start is used: the cursor moves there and any selection is dropped.
    view()->setCursorPosition(static_cast<std::size_t>(std::max(0, startIndex)));
}

// No formatting is reported: the whole text is one run whose attribute string is empty.
QString TextViewAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TextViewAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void TextViewAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

// The offsets are clamped as in text(), and the view's replaceText makes the change one step of
// undo and leaves the cursor after the new text.
void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    auto const size = view()->document().size();
    auto const from = std::min(size, static_cast<std::size_t>(std::max(0, startOffset)));
    auto const to = std::clamp(static_cast<std::size_t>(std::max(0, endOffset)), from, size);
    view()->replaceText(from, to - from, toView(text));
}

}  // namespace lumvex
