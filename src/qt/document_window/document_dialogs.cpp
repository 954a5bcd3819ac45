/*
 * Answers the window's questions with Qt message boxes and with file and font dialogs. Each dialog
 * is modal and parented to `owner`. The clicked button or the dialog's result becomes a
 * `SaveChoice`, a bool, or an optional that is empty when the user backs out. One table maps each
 * file-dialog filter text to a `SaveFormat`. It is used both to preselect the current format and
 * to read back the chosen one.
 */
#include "qt/document_window/document_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <array>

#include "formats/save_name.h"
#include "qt/document_window/access_keys.h"
#include "qt/document_window/file_dialog_columns.h"
#include "qt/document_window/goto_line_dialog.h"

namespace lumvex {
namespace {

struct FormatFilter {
    SaveFormat format;
    const char* filter;
};

// The dialog lists the filters in this order. Each text must be unique, because the chosen filter
// is matched back to its format by exact string comparison.
constexpr std::array<FormatFilter, 3> kFilters{{
    {SaveFormat::Utf8Text, "Nur Text, UTF-8 (*.txt)"},
    {SaveFormat::AnsiText, "Nur Text, ANSI Windows-1252 (*.txt)"},
    {SaveFormat::OpenDocument, "OpenDocument-Text (*.odt)"},
}};

QString formatName(SaveFormat format) {
    switch (format) {
        case SaveFormat::Utf8Text:
            return QStringLiteral("Text (UTF-8)");
        case SaveFormat::AnsiText:
            return QStringLiteral("Text (Windows-1252)");
        case SaveFormat::OpenDocument:
            return QStringLiteral("OpenDocument-Text");
    }
    // Reached only for a value outside the three enumerators, which gives an empty format name.
    return {};
}

}  // namespace

SaveChoice QtDocumentDialogs::askSaveChanges(const QString& documentName) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Lumvex"),
        QStringLiteral("Möchten Sie die Änderungen an „%1“ speichern?").arg(documentName),
        QMessageBox::NoButton, owner);
    auto* save = box.addButton(QStringLiteral("&Speichern"), QMessageBox::AcceptRole);
    auto* discard = box.addButton(QStringLiteral("&Nicht speichern"), QMessageBox::DestructiveRole);
    box.setEscapeButton(box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    // Enter saves.
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save) {
        return SaveChoice::Save;
    }
    // Anything other than the two named buttons, including Escape, which clicks "Abbrechen", ends
    // as `Cancel`.
    return box.clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

QString lossySaveQuestion(std::size_t count, SaveFormat format) {
    // One character gets the singular sentence. Larger counts are grouped the German way, so 2500
    // reads "2.500 Zeichen".
    if (count == 1) {
        return QStringLiteral(
                   "Das Dokument enthält 1 Zeichen, das im Format %1 nicht gespeichert werden "
                   "kann. Es wird durch ein Ersatzzeichen ersetzt.")
            .arg(formatName(format));
    }
    return QStringLiteral(
               "Das Dokument enthält %1 Zeichen, die im Format %2 nicht gespeichert werden "
               "können. Sie werden durch ein Ersatzzeichen ersetzt.")
        .arg(QLocale(QLocale::German, QLocale::Germany).toString(qulonglong(count)),
             formatName(format));
}

bool QtDocumentDialogs::confirmLossySave(std::size_t count, SaveFormat format) {
    auto const text = lossySaveQuestion(count, format);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Lumvex"), text, QMessageBox::NoButton,
                    owner);
    auto* save = box.addButton(QStringLiteral("Trotzdem speichern"), QMessageBox::AcceptRole);
    // "Abbrechen" is the default, so pressing Enter never replaces characters. Only an explicit
    // click on "Trotzdem speichern" returns true.
    box.setDefaultButton(box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == save;
}

std::optional<SaveTarget> QtDocumentDialogs::chooseSaveTarget(const SaveTarget& current) {
    QStringList filters;
    QString selected;
    for (auto const& entry : kFilters) {
        filters << QString::fromUtf8(entry.filter);
        if (entry.format == current.format) {
            // Preselects the filter of the current format.
            selected = filters.back();
        }
    }
    QFileDialog dialog(owner, QStringLiteral("Speichern unter"),
                       QString::fromStdString(current.path), filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectNameFilter(selected);
    fitFileDialogColumns(dialog);
    // Cancelling, or accepting with no file selected, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    auto const path = dialog.selectedFiles().first();
    selected = dialog.selectedNameFilter();
    // If the selected filter matches no table entry, the current format is kept.
    auto chosen = current.format;
    for (auto const& entry : kFilters) {
        if (selected == QString::fromUtf8(entry.filter)) {
            chosen = entry.format;
        }
    }
    // The chosen format decides the final name given by `nameForSave`. That name is the one
    // checked for an existing file below.
    auto named = nameForSave(path.toStdString(), chosen);
    auto const target = QString::fromStdString(named.path);
    // The dialog asked about replacing the name as typed, not the one with the extension.
    if (target != path && QFileInfo::exists(target) &&
        QMessageBox::question(owner, QStringLiteral("Speichern unter"),
                              QStringLiteral("„%1“ ist bereits vorhanden.\nMöchten Sie die Datei "
                                             "ersetzen?")
                                  .arg(QFileInfo(target).fileName())) != QMessageBox::Yes) {
        // Declining the replacement counts as cancelling the whole dialog.
        return std::nullopt;
    }
    return named;
}

std::optional<std::size_t> QtDocumentDialogs::askLineNumber(std::size_t current, std::size_t last) {
    GotoLineDialog dialog(owner, current, last);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Only an accepted dialog yields a line.
    return dialog.line();
}

std::optional<QFont> QtDocumentDialogs::chooseFont(const QFont& current) {
    QFontDialog dialog(owner);
    // Only monospaced fonts are offered.
    dialog.setOptions(QFontDialog::MonospacedFonts);
    dialog.setCurrentFont(current);
    dialog.setWindowTitle(QStringLiteral("Schriftart"));
    giveUniqueAccessKeys(dialog);  // the German texts give G and S twice
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFont();
}

void QtDocumentDialogs::showError(const QString& message) {
    QMessageBox::warning(owner, QStringLiteral("Lumvex"), message);
}

}  // namespace lumvex
