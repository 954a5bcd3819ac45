#pragma once

#include <QFileDialog>

#include "app/open_command.h"

namespace lumvex {

// `CommonDialog1`: one dialog for the window's life that offers every file, takes
// exactly one, and opens with the path confirmed last.
class FileOpenDialog final : public FileDialog {
  public:
    explicit FileOpenDialog(QWidget* owner);
    std::optional<std::filesystem::path> chooseFile() override;

    QFileDialog& dialog() { return widget; }
    QString fileName() const { return confirmed; }

  private:
    QFileDialog widget;
    QString confirmed;  // "FileName": kept from one run to the next
};

}  // namespace lumvex
