#pragma once

#include <QDialog>
#include <cstddef>

class QSpinBox;

namespace lumvex {

// Asks for a line number between 1 and the document's last line.
class GotoLineDialog : public QDialog {
    Q_OBJECT

  public:
    GotoLineDialog(QWidget* parent, std::size_t current, std::size_t last);
    std::size_t line() const;

  private:
    QSpinBox* number;
};

}  // namespace lumvex
