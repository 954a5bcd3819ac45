/*
 * Builds the text view's context menu afresh for each call, each entry wired to one of the view's
 * slots and enabled from the view's state at that moment, so an open menu does not follow later
 * changes.
 */
#include "qt/text_view/view_context_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>

#include "qt/text_view/text_view.h"

namespace lumvex {
namespace {

// Only the clipboard counts here, not the X11 selection, and empty text offers nothing to paste.
bool clipboardHasText() {
    auto const* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasText() && !data->text().isEmpty();
}

}  // namespace

std::unique_ptr<QMenu> makeViewContextMenu(TextView& view) {
    auto menu = std::make_unique<QMenu>(&view);
    // The '&' in each label marks the letter for its mnemonic.
    auto add = [&](const char* text, const QKeySequence& keys, bool enabled,
                   void (TextView::*slot)()) {
        auto* action = menu->addAction(QString::fromUtf8(text), &view, slot);
        action->setEnabled(enabled);
        // The keys are shown beside the entry and told to screen readers as its shortcut;
        // they act only while the menu is open, since the window's menu owns them.
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    };
    bool const selected = view.hasSelection();
    auto const size = view.document().size();
    add("&Rückgängig", QKeySequence::Undo, view.canUndo(), &TextView::undo);
    add("Wieder&herstellen", QKeySequence::Redo, view.canRedo(), &TextView::redo);
    menu->addSeparator();
    add("&Ausschneiden", QKeySequence::Cut, selected, &TextView::cut);
    add("&Kopieren", QKeySequence::Copy, selected, &TextView::copy);
    add("&Einfügen", QKeySequence::Paste, clipboardHasText(), &TextView::paste);
    add("&Löschen", QKeySequence::Delete, selected, &TextView::deleteSelection);
    menu->addSeparator();
    // Disabled for an empty document and when the selection already spans 0..size: with size 10, a
    // selection of 0..10 disables it while 0..9 leaves it enabled.
    add("Alles &markieren", QKeySequence::SelectAll,
        size > 0 && (view.selectionStart() != 0 || view.selectionEnd() != size),
        &TextView::selectAll);
    return menu;
}

}  // namespace lumvex
