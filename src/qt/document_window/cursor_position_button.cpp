/*
 * Keeps this tool button's label in step with the text view's cursor by recomputing line and
 * column on every `cursorMoved` signal, and once in the constructor so the label is never blank.
 */
#include "qt/document_window/cursor_position_button.h"

#include <QLocale>

#include "qt/text_view/text_view.h"

namespace lumvex {

CursorPositionButton::CursorPositionButton(const TextView& view, QWidget* parent)
    : QToolButton(parent), view(view) {
    setObjectName(QStringLiteral("cursorPosition"));
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("Gehe zu Zeile… (Strg+G)"));
    setAccessibleName(QStringLiteral("Position der Einfügemarke"));
    connect(&view, &TextView::cursorMoved, this, &CursorPositionButton::showPosition);
    showPosition();
}

void CursorPositionButton::showPosition() {
    QLocale const german(QLocale::German, QLocale::Germany);
    auto const& text = view.document();
    auto const position = view.cursorPosition();
    auto const line = text.lineOf(position);
    // Both values are zero-based offsets here, so a cursor at the very start of the text reads
    // "Zeile 1, Spalte 1".
    auto const column = position - text.lineStart(line);
    setText(QStringLiteral("Zeile %1, Spalte %2")
                .arg(german.toString(static_cast<qulonglong>(line + 1)),
                     german.toString(static_cast<qulonglong>(column + 1))));
}

}  // namespace lumvex
