#include "qt/document_window/document_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <new>
#include <utility>

#include "base/error.h"
#include "qt/document_window/background_save.h"
#include "qt/document_window/cursor_position_button.h"
#include "qt/document_window/status_note.h"
#include "qt/document_window/task_progress.h"
#include "qt/text_view/text_view.h"

namespace lumvex {
namespace {

// An entry for keys that the view takes itself: the menu shows them beside the entry and
// tells screen readers of them as its shortcut, but they act only while the menu is open.
void namingKeys(QAction* action, const QKeySequence& keys) {
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
}

}  // namespace

DocumentWindow::DocumentWindow(const QString& name, QWidget* parent)
    : QMainWindow(parent),
      view(new TextView(text, this)),
      dialogs(std::make_unique<QtDocumentDialogs>(this)),
      name(name) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(view);
    createActions();
    // The status bar is shared: passing notes on the left (showMessage), lasting parts
    // such as the cursor's place on the right.
    scanEndNote = new StatusNote(this);
    statusBar()->addWidget(scanEndNote, 1);
    savingProgress = new TaskProgress(
        {QStringLiteral("Speichern …"), QStringLiteral("Fortschritt beim Speichern"),
         QStringLiteral("Speichern abbrechen; die bisherige Datei "
                        "bleibt unverändert")},
        this);
    statusBar()->addPermanentWidget(savingProgress);
    savingProgress->coverWhileShown(scanEndNote);
    savingProgress->returnFocusTo(view);
    searchingProgress =
        new TaskProgress({QStringLiteral("Suchen …"), QStringLiteral("Fortschritt beim Suchen"),
                          QStringLiteral("Suche abbrechen; der Text und der Cursor "
                                         "bleiben, wie sie waren")},
                         this);
    searchingProgress->coverWhileShown(scanEndNote);
    searchingProgress->returnFocusTo(view);
    statusBar()->addPermanentWidget(searchingProgress);
    auto* position = new CursorPositionButton(*view, this);
    statusBar()->addPermanentWidget(position);
    // The status bar keeps the height it has while a save shows its progress: a view
    // that changed height would lay out all its rows again, in the middle of the save.
    savingProgress->show();
    statusBar()->setMinimumHeight(statusBar()->sizeHint().height());
    savingProgress->hide();
    connect(position, &QToolButton::clicked, this, &DocumentWindow::gotoLine);
    updateTitle();
    resize(800, 600);
    connect(view, &TextView::edited, this, &DocumentWindow::markEdited);
    // After the key or menu command that failed has returned, not inside it.
    connect(
        view, &TextView::editFailed, this,
        [this](const QString& message) { dialogs->showError(message); }, Qt::QueuedConnection);
}

// A search or a save that runs stops before the window's parts go. The view reads the
// text until it goes: it goes first, not with the other children after the text is gone.
DocumentWindow::~DocumentWindow() {
    delete searching;
    delete saving;
    delete view;
}

void DocumentWindow::prepareLayout() {
    ensurePolished();
    layout()->activate();
    // What a first paint on a display would otherwise do while the user waits: the
    // native window, the styles' pixmaps, the fonts and their glyphs. The glyph cache is
    // shared by everything painted in the same format as the window's backing store.
    winId();
    QImage scratch(size(), QImage::Format_RGB32);
    render(&scratch);
    QPainter painter(&scratch);
    painter.setFont(view->font());
    QString glyphs;
    for (char16_t c = 0x20; c < 0x100; ++c) {
        glyphs += QChar(c);
        if (c % 32 == 31) {
            glyphs += u'\n';
        }
    }
    painter.drawText(scratch.rect(), Qt::AlignLeft | Qt::AlignTop, glyphs);
}

void DocumentWindow::reveal(TextBuffer loaded, bool scannedText) {
    text = std::move(loaded);
    // Like a new word-processor document: never saved yet; a scan that kept nothing
    // leaves nothing to lose.
    if (scannedText) {
        text.dropSavePoint();
    }
    updateTitle();
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    show();
    // After show: the view has its final size now, so the text is laid out once.
    view->finishFilling();
    raise();
    activateWindow();
    view->setFocus();
}

void DocumentWindow::showScanNote(const QString& text) {
    scanEndNote->setNote(text);
}

QString DocumentWindow::scanNote() const {
    return scanEndNote->text();
}

void DocumentWindow::offerSalvage(std::function<void()> salvage) {
    auto* button = new QPushButton(QStringLiteral("&Text retten"), this);
    button->setObjectName(QStringLiteral("TextRetten"));
    button->setToolTip(QStringLiteral(
        "Liest die Datei noch einmal ganz und rettet ihren Text in ein neues Dokument: auch "
        "16-Bit-Text und den Text beschädigter Dateien."));
    statusBar()->insertWidget(1, button);
    connect(button, &QPushButton::clicked, this, [salvage = std::move(salvage)] { salvage(); });
}

void DocumentWindow::setDialogs(std::unique_ptr<DocumentDialogs> replacement) {
    dialogs = std::move(replacement);
}

void DocumentWindow::createActions() {
    auto* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    saveAction = file->addAction(QStringLiteral("&Speichern"), this, &DocumentWindow::save);
    saveAction->setShortcut(QKeySequence::Save);
    saveAsAction =
        file->addAction(QStringLiteral("Speichern &unter…"), this, &DocumentWindow::saveAs);
    // Named, not taken from the platform's key bindings, which do not all have one.
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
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
    namingKeys(viewMenu->addAction(QStringLiteral("&Vergrößern"), view, &TextView::zoomIn),
               QKeySequence(Qt::CTRL | Qt::Key_Plus));
    namingKeys(viewMenu->addAction(QStringLiteral("Ver&kleinern"), view, &TextView::zoomOut),
               QKeySequence(Qt::CTRL | Qt::Key_Minus));
    namingKeys(viewMenu->addAction(QStringLiteral("&Originalgröße"), view, &TextView::resetZoom),
               QKeySequence(Qt::CTRL | Qt::Key_0));
}

void DocumentWindow::createEditActions(QMenu* menu) {
    undoAction = menu->addAction(QStringLiteral("&Rückgängig"), view, &TextView::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = menu->addAction(QStringLiteral("Wieder&herstellen"), view, &TextView::redo);
    // Strg+Y as well, where the platform's own redo key is another.
    auto redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (QKeySequence const ctrlY(Qt::CTRL | Qt::Key_Y); !redoKeys.contains(ctrlY)) {
        redoKeys << ctrlY;
    }
    redoAction->setShortcuts(redoKeys);
    menu->addSeparator();
    cutAction = menu->addAction(QStringLiteral("&Ausschneiden"), view, &TextView::cut);
    cutAction->setShortcut(QKeySequence::Cut);
    copyAction = menu->addAction(QStringLiteral("&Kopieren"), view, &TextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    menu->addAction(QStringLiteral("&Einfügen"), view, &TextView::paste)
        ->setShortcut(QKeySequence::Paste);
    deleteAction = menu->addAction(QStringLiteral("&Löschen"), view, &TextView::deleteSelection);
    namingKeys(deleteAction, QKeySequence::Delete);
    // As in the context menu: what needs a selection is off without one.
    connect(view, &TextView::cursorMoved, this, &DocumentWindow::updateSelectionActions);
    updateSelectionActions();
    menu->addAction(QStringLiteral("Alles &markieren"), view, &TextView::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Suchen…"), this, &DocumentWindow::find)
        ->setShortcut(QKeySequence::Find);
    menu->addAction(QStringLiteral("Erse&tzen…"), this, &DocumentWindow::replace)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    menu->addAction(QStringLiteral("&Weitersuchen"), this, &DocumentWindow::findNext)
        ->setShortcut(QKeySequence(Qt::Key_F3));
    menu->addAction(QStringLiteral("Rückwärts s&uchen"), this, &DocumentWindow::findPrevious)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    menu->addAction(QStringLiteral("&Gehe zu Zeile…"), this, &DocumentWindow::gotoLine)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // Umschalt+F10 opens the text's context menu, as the menu key does.
    auto* contextMenuKey = new QAction(view);
    contextMenuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    contextMenuKey->setShortcutContext(Qt::WidgetShortcut);
    connect(contextMenuKey, &QAction::triggered, view, [this] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint());
        QCoreApplication::sendEvent(view, &event);
    });
    view->addAction(contextMenuKey);
}

void DocumentWindow::updateSelectionActions() {
    bool const selected = view->hasSelection();
    cutAction->setEnabled(selected);
    copyAction->setEnabled(selected);
    deleteAction->setEnabled(selected);
}

void DocumentWindow::markEdited() {
    undoAction->setEnabled(view->canUndo());
    redoAction->setEnabled(view->canRedo());
    updateTitle();
}

void DocumentWindow::updateTitle() {
    auto const shown = hasFile ? QFileInfo(QString::fromStdString(target.path)).fileName() : name;
    setWindowTitle(shown + QStringLiteral("[*] – Lumvex"));
    setWindowModified(hasUnsavedContent());
}

bool DocumentWindow::saveTo(const SaveTarget& where) {
    // One save at a time: the menu entries are off meanwhile, and a call that comes
    // anyway is refused rather than queued behind a save that may take a while.
    if (saving) {
        statusBar()->showMessage(QStringLiteral("Das Dokument wird gerade gespeichert."));
        return false;
    }
    TextSnapshot snapshot;
    try {
        snapshot = text.snapshot();
    } catch (const std::bad_alloc&) {
        dialogs->showError(QStringLiteral(
            "Zum Speichern ist nicht genug Arbeitsspeicher frei.\nDie bisherige Datei bleibt "
            "unver\u00E4ndert."));
        return false;
    }
    saving = new BackgroundSave(std::move(snapshot), where, this);
    // What is typed from now on is a step of its own, so that undo can come back to the
    // text as saved.
    text.endTypingGroup();
    stateBeingSaved = text.editState();
    connect(saving, &BackgroundSave::unsavableFound, this, [this](std::size_t count) {
        saving->answer(dialogs->confirmLossySave(count, saving->target().format));
    });
    connect(&saving->task(), &BackgroundTask::finished, this, &DocumentWindow::finishSave);
    saveAction->setEnabled(false);
    saveAsAction->setEnabled(false);
    savingProgress->follow(saving->task());
    saving->start();
    return true;
}

void DocumentWindow::finishSave() {
    auto* const done = std::exchange(saving, nullptr);
    done->deleteLater();
    savingProgress->stop();
    saveAction->setEnabled(true);
    saveAsAction->setEnabled(true);
    bool const saved = done->outcome() == BackgroundSave::Outcome::Saved;
    if (saved) {
        target = done->target();
        hasFile = true;
        // Edits made while it was saving are in the document, not in the file.
        text.setSavePoint(stateBeingSaved);
        updateTitle();
    } else {
        closeAfterSave = false;
        if (done->outcome() == BackgroundSave::Outcome::Failed) {
            auto const message = QString::fromStdString(done->status().error().message());
            dialogs->showError(message +
                               QStringLiteral("\nDie bisherige Datei bleibt unverändert."));
        } else {
            statusBar()->showMessage(
                QStringLiteral("Speichern abgebrochen. Die bisherige Datei bleibt unverändert."));
        }
    }
    emit saveFinished(saved);
    if (std::exchange(closeAfterSave, false)) {
        close();  // asks again if it was edited meanwhile
    }
}

bool DocumentWindow::save() {
    return hasFile ? saveTo(target) : saveAs();
}

bool DocumentWindow::saveAs() {
    auto proposal = target;
    if (!hasFile) {
        // Beside the file it was read from, where the user looked last; not wherever the
        // program happened to be started.
        auto const file = name + QStringLiteral(".txt");
        proposal.path = (sourceFile.isEmpty() ? file : QFileInfo(sourceFile).dir().filePath(file))
                            .toStdString();
    }
    auto const chosen = dialogs->chooseSaveTarget(proposal);
    return chosen && saveTo(*chosen);
}

void DocumentWindow::chooseFont() {
    if (auto const font = dialogs->chooseFont(view->font())) {
        view->setTextFont(*font);
    }
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    // A save that runs finishes (or fails, or is cancelled) before the window goes.
    if (saving) {
        closeAfterSave = true;
        savingProgress->setNote(
            QStringLiteral("Das Fenster wird geschlossen, sobald das Speichern beendet ist."));
        return;
    }
    if (!hasUnsavedContent()) {
        event->accept();
        return;
    }
    auto const shown = hasFile ? QFileInfo(QString::fromStdString(target.path)).fileName() : name;
    switch (dialogs->askSaveChanges(QString::fromStdString(printableName(shown.toStdString())))) {
        case SaveChoice::Save:
            closeAfterSave = save();
            break;
        case SaveChoice::Discard:
            event->accept();
            break;
        case SaveChoice::Cancel:
            break;
    }
}

}  // namespace lumvex
