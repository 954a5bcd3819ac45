#pragma once

#include <QPointer>
#include <QString>

#include "app/open_command.h"

class QFileDialog;
class QWidget;

namespace lumvex {

// `CommonDialog1`: the dialog that offers every file, takes exactly one, and opens with
// the path confirmed last. Each showing lists the folder anew: Qt's dialog keeps the
// sizes it saw first, and a file that grew since would show its old size.
class FileOpenDialog final : public FileDialog {
  public:
    explicit FileOpenDialog(QWidget* owner) : owner(owner) {}
    std::optional<std::filesystem::path> chooseFile() override;

    QString fileName() const { return confirmed; }

  private:
    QPointer<QWidget> owner;
    QString confirmed;  // "FileName": kept from one run to the next
};

}  // namespace lumvex
