#pragma once

#include <QLabel>

namespace lumvex {

// A lasting note in a status bar, which takes as many lines as its text needs at the
// width it gets: a status bar's own message is one line, cut off at the window's edge,
// and the end of a note ("… an Position 1.540. „Footer entfernen“ hat …") is where it
// says what matters most.
class StatusNote : public QLabel {
    Q_OBJECT

  public:
    explicit StatusNote(QWidget* parent = nullptr);

    void setNote(const QString& note);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fitHeight();
};

}  // namespace lumvex
