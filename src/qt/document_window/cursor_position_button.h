#pragma once

#include <QToolButton>

namespace lumvex {

class TextView;

// The status bar's permanent "Zeile …, Spalte …" on the right. It can take the focus and
// a click on it asks for a line to go to, as the window's "Gehe zu Zeile…" does.
class CursorPositionButton : public QToolButton {
    Q_OBJECT

  public:
    CursorPositionButton(const TextView& view, QWidget* parent);

  private:
    void showPosition();

    const TextView& view;
};

}  // namespace lumvex
