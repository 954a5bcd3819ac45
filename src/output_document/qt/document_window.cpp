/*
 * A Qt main window that hosts a TextView with German file, edit and view menus. It tracks whether
 * it has a file (hasFile, target) and whether its content is unsaved. markEdited, reveal and
 * saveTo change that state, and each refreshes the title through updateTitle. Saving goes through
 * saveTo: it reads the view's text, lets the dialogs object confirm a lossy format, writes the
 * file atomically and reports any failure through the same dialogs object. Closing runs maybeSave,
 * so the user can save, discard or cancel. The window is built hidden and filled first; reveal
 * comes after.
 */
#include "output_document/qt/document_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <new>

#include "output_document/qt/cursor_position_button.h"
#include "output_document/qt/text_view.h"
#include "shared/atomic_file.h"

namespace lumvex {

DocumentWindow::DocumentWindow(const QString& name, QWidget* parent)
    : QMainWindow(parent),
      view(new TextView(this)),
      dialogs(std::make_unique<QtDocumentDialogs>(this)),
      name(name) {
    // Once a close is accepted, Qt deletes the window, so any pointer to it kept elsewhere must
    // cope with it disappearing.
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(view);
    createActions();
    // The status bar is shared: passing notes on the left (showMessage), lasting parts
    // such as the cursor's place on the right.
    auto* position = new CursorPositionButton(*view, this);
    statusBar()->addPermanentWidget(position);
    connect(position, &QToolButton::clicked, this, &DocumentWindow::gotoLine);
    updateTitle();
    resize(800, 600);
    connect(view, &TextView::edited, this, &DocumentWindow::markEdited);
    // After the key or menu command that failed has returned, not inside it.
    connect(
        view, &TextView::editFailed, this,
        [this](const QString& message) { dialogs->showError(message); }, Qt::QueuedConnection);
}

// The view is a Qt child of the window and is deleted with it; the dialogs object goes with its
// unique_ptr.
DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::prepareLayout() {
    ensurePolished();
    layout()->activate();
    // What a first paint on a display would otherwise do while the user waits: the
    // native window, the styles' pixmaps, the fonts and their glyphs. The glyph cache is
    // shared by everything painted in the same format as the window's backing store.
    winId();
    // The window is rendered into an off-screen RGB32 image, so none of this work reaches the
    // screen.
    QImage scratch(size(), QImage::Format_RGB32);
    render(&scratch);
    QPainter painter(&scratch);
    painter.setFont(view->font());
    QString glyphs;
    // Codes 0x20 to 0xFF are 224 characters; a line break after each 32nd lays them out as 7 lines
    // of 32.
    for (char16_t c = 0x20; c < 0x100; ++c) {
        glyphs += QChar(c);
        if (c % 32 == 31) {
            glyphs += u'\n';
        }
    }
    painter.drawText(scratch.rect(), Qt::AlignLeft | Qt::AlignTop, glyphs);
}

void DocumentWindow::reveal() {
    // A revealed document counts as unsaved even without edits, so closing it asks whether to
    // save, and the title shows the modified mark.
    unsaved = true;  // like a new word-processor document: never saved yet
    updateTitle();
    // The filled text is the starting state, so there is nothing to undo yet. markEdited
    // re-enables these actions from the view's state after the first edit.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    show();
    // After show: the view has its final size now, so the text is laid out once.
    view->finishFilling();
    raise();
    activateWindow();
    view->setFocus();
}

void DocumentWindow::setDialogs(std::unique_ptr<DocumentDialogs> replacement) {
    dialogs = std::move(replacement);
}

void DocumentWindow::createActions() {
    auto* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    auto* saveAction = file->addAction(QStringLiteral("&Speichern"), this, &DocumentWindow::save);
    saveAction->setShortcut(QKeySequence::Save);
    file->addAction(QStringLiteral("Speichern &unter…"), this, &DocumentWindow::saveAs);
    file->addSeparator();
    auto* closeAction = file->addAction(QStringLiteral("S&chließen"), this, &QWidget::close);
    closeAction->setShortcut(QKeySequence::Close);

    createEditActions(menuBar()->addMenu(QStringLiteral("&Bearbeiten")));

    auto* viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    auto* wrapAction = viewMenu->addAction(QStringLiteral("&Zeilenumbruch"));
    wrapAction->setCheckable(true);
    wrapAction->setChecked(view->wordWrap());
    connect(wrapAction, &QAction::toggled, view, &TextView::setWordWrap);
    viewMenu->addAction(QStringLiteral("&Schriftart…"), this, &DocumentWindow::chooseFont);
    viewMenu->addSeparator();
    // The view takes these keys itself (also from the keypad and the wheel); the menu
    // names them.
    viewMenu->addAction(QStringLiteral("&Vergrößern\tStrg++"), view, &TextView::zoomIn);
    viewMenu->addAction(QStringLiteral("Ver&kleinern\tStrg+-"), view, &TextView::zoomOut);
    viewMenu->addAction(QStringLiteral("&Originalgröße\tStrg+0"), view, &TextView::resetZoom);
}

void DocumentWindow::createEditActions(QMenu* menu) {
    undoAction = menu->addAction(QStringLiteral("&Rückgängig"), view, &TextView::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = menu->addAction(QStringLiteral("Wieder&herstellen"), view, &TextView::redo);
    // Strg+Y as well, where the platform's own redo key is another.
    auto redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Ctrl+Y is added only when the platform's redo keys lack it, so it is never bound twice.
    if (QKeySequence const ctrlY(Qt::CTRL | Qt::Key_Y); !redoKeys.contains(ctrlY)) {
        redoKeys << ctrlY;
    }
    redoAction->setShortcuts(redoKeys);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Ausschneiden"), view, &TextView::cut)
        ->setShortcut(QKeySequence::Cut);
    menu->addAction(QStringLiteral("&Kopieren"), view, &TextView::copy)
        ->setShortcut(QKeySequence::Copy);
    menu->addAction(QStringLiteral("&Einfügen"), view, &TextView::paste)
        ->setShortcut(QKeySequence::Paste);
    // The text after the tab only labels the Delete key in the menu; no shortcut is bound to the
    // action.
    menu->addAction(QStringLiteral("&Löschen\tEntf"), view, &TextView::deleteSelection);
    menu->addAction(QStringLiteral("Alles &markieren"), view, &TextView::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Suchen…"), this, &DocumentWindow::find)
        ->setShortcut(QKeySequence::Find);
    menu->addAction(QStringLiteral("&Ersetzen…"), this, &DocumentWindow::replace)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    menu->addAction(QStringLiteral("&Weitersuchen"), this, &DocumentWindow::findNext)
        ->setShortcut(QKeySequence(Qt::Key_F3));
    menu->addAction(QStringLiteral("&Rückwärts suchen"), this, &DocumentWindow::findPrevious)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    menu->addAction(QStringLiteral("&Gehe zu Zeile…"), this, &DocumentWindow::gotoLine)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
}

void DocumentWindow::markEdited() {
    unsaved = true;
    // The menu actions mirror the view's own undo and redo state after each edit.
    undoAction->setEnabled(view->canUndo());
    redoAction->setEnabled(view->canRedo());
    updateTitle();
}

void DocumentWindow::updateTitle() {
    auto const shown = hasFile ? QFileInfo(target.path).fileName() : name;
    // Qt shows the [*] placeholder as a mark only while windowModified is true.
    setWindowTitle(shown + QStringLiteral("[*] – Lumvex"));
    setWindowModified(unsaved);
}

bool DocumentWindow::saveTo(const SaveTarget& where) {
    std::u16string_view text;
    try {
        // Reading the text can throw std::bad_alloc. In that case nothing is written, and the
        // state and any earlier file stay as they were.
        text = view->text();
    } catch (const std::bad_alloc&) {
        dialogs->showError(QStringLiteral(
            "Zum Speichern ist nicht genug Arbeitsspeicher frei.\nDie bisherige Datei bleibt "
            "unver\u00E4ndert."));
        return false;
    }
    // When characters cannot be stored in the chosen format and the user declines, the save stops
    // before writing and the window's state is unchanged.
    if (auto const lost = countUnsavable(text, where.format);
        lost > 0 && !dialogs->confirmLossySave(lost, where.format)) {
        return false;
    }
    // The name's bytes as the file system has them, which need not be UTF-8.
    auto const status = writeFileAtomically(QFile::encodeName(where.path).toStdString(),
                                            encodeForSave(text, where.format));
    // On failure, target, hasFile and unsaved keep their old values, so the document still counts
    // as unsaved.
    if (!status) {
        auto message = QString::fromStdString(status.error().message());
        dialogs->showError(message + QStringLiteral("\nDie bisherige Datei bleibt unverändert."));
        return false;
    }
    // Only a successful write makes the chosen path and format the document's file for later plain
    // saves.
    target = where;
    hasFile = true;
    unsaved = false;
    updateTitle();
    return true;
}

bool DocumentWindow::save() {
    // A document that has never been saved has no target, so Save falls back to Save As.
    return hasFile ? saveTo(target) : saveAs();
}

bool DocumentWindow::saveAs() {
    // The proposal starts from the current target. Without a file, its path becomes the document
    // name plus ".txt", for example "Dokument1.txt".
    auto proposal = target;
    if (!hasFile) {
        proposal.path = name + QStringLiteral(".txt");
    }
    auto const chosen = dialogs->chooseSaveTarget(proposal);
    // A cancelled dialog gives no target, and the result is false without any write.
    return chosen && saveTo(*chosen);
}

void DocumentWindow::chooseFont() {
    if (auto const font = dialogs->chooseFont(view->font())) {
        view->setTextFont(*font);
    }
}

bool DocumentWindow::maybeSave() {
    if (!unsaved) {
        return true;
    }
    auto const shown = hasFile ? QFileInfo(target.path).fileName() : name;
    // The result of save decides the close: if the save fails or its dialog is cancelled, false
    // keeps the window open.
    switch (dialogs->askSaveChanges(QString::fromStdString(printableName(shown.toStdString())))) {
        case SaveChoice::Save:
            return save();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            return false;
    }
    // This is reached only by a value outside the three choices; the window then stays open.
    return false;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // Accepting lets the close go ahead, and the window then deletes itself.
    if (maybeSave()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace lumvex
