#include "qt/document_window/status_note.h"

#include <QEvent>

namespace lumvex {

StatusNote::StatusNote(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);  // to copy a position from it
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusNote::setNote(const QString& note) {
    setText(note);
    fitHeight();
}

// The status bar sizes itself by its items' minimum heights, not by the height a wrapped
// text needs at its width; so the note says that height as its minimum. Measured by the
// font, as the label lays out plain text: the label's own answer never falls below the
// minimum set before, so a note would keep the lines of the narrowest width it had.
void StatusNote::fitHeight() {
    auto const frame = height() - contentsRect().height();
    auto const needed =
        text().isEmpty()
            ? 0
            : fontMetrics()
                      .boundingRect(QRect(0, 0, contentsRect().width(), QWIDGETSIZE_MAX),
                                    static_cast<int>(alignment()) | Qt::TextWordWrap, text())
                      .height() +
                  frame;
    if (needed != minimumHeight()) {
        setMinimumHeight(needed);
    }
}

void StatusNote::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitHeight();
}

void StatusNote::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitHeight();
    }
}

}  // namespace lumvex
