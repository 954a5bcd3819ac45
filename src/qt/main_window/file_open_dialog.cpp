/*
 * Shows a window-modal dialog for one existing file, hidden and system entries included,
 * preselecting the name last accepted, and returns the choice as a path.
 */
#include "qt/main_window/file_open_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "qt/document_window/file_dialog_columns.h"

namespace lumvex {

std::optional<std::filesystem::path> FileOpenDialog::chooseFile() {
    QFileDialog widget(owner);
    widget.setAcceptMode(QFileDialog::AcceptOpen);
    widget.setFileMode(QFileDialog::ExistingFile);
    widget.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    widget.setWindowModality(Qt::WindowModal);
    fitFileDialogColumns(widget);
    if (!confirmed.isEmpty()) {
        widget.selectFile(confirmed);
    }
    // A cancel keeps the previously confirmed name.
    if (widget.exec() != QDialog::Accepted || widget.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    confirmed = widget.selectedFiles().first();
    // Local file-name bytes, not UTF-8 text.
    return std::filesystem::path(QFile::encodeName(confirmed).toStdString());
}

}  // namespace lumvex
