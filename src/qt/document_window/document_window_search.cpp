// Finding, replacing and going to a line in a document window.

#include <QLocale>
#include <QStatusBar>

#include "qt/document_window/document_window.h"
#include "qt/document_window/find_replace.h"
#include "qt/document_window/find_replace_dialog.h"
#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"
#include "text/text_search.h"

namespace lumvex {
namespace {

constexpr int kNoteMilliseconds = 5000;
constexpr std::size_t kLongestProposal = 200;

// The selection proposed as the text to find: only a short piece of one line.
QString proposalFrom(const TextView& view) {
    auto const selected = view.selectedText();
    if (selected.empty() || selected.size() > kLongestProposal ||
        selected.find_first_of(u"\r\n") != std::u16string_view::npos) {
        return {};
    }
    return toQString(selected);
}

}  // namespace

FindReplaceDialog& DocumentWindow::findReplaceDialog(bool replacing) {
    if (!findDialog) {
        findDialog = new FindReplaceDialog(this);
        connect(findDialog, &FindReplaceDialog::findRequested, this,
                &DocumentWindow::searchFromDialog);
        connect(findDialog, &FindReplaceDialog::replaceRequested, this,
                &DocumentWindow::replaceFromDialog);
        connect(findDialog, &FindReplaceDialog::replaceAllRequested, this,
                &DocumentWindow::replaceAllFromDialog);
        connect(findDialog, &FindReplaceDialog::repeatRequested, this,
                [this](bool backward) { repeatSearch(backward); });
    }
    findDialog->showFor(replacing, proposalFrom(*view));
    return *findDialog;
}

void DocumentWindow::find() {
    findReplaceDialog(false);
}

void DocumentWindow::replace() {
    findReplaceDialog(true);
}

void DocumentWindow::findNext() {
    repeatSearch(false);
}

void DocumentWindow::findPrevious() {
    repeatSearch(true);
}

// F3 and Umschalt+F3 search again for what the dialog holds, in the key's direction.
void DocumentWindow::repeatSearch(bool backward) {
    if (!findDialog || findDialog->request().needle.isEmpty()) {
        find();
        return;
    }
    auto request = findDialog->request();
    request.options.backward = backward;
    reportSearch(lumvex::findNext(*view, request), request);
}

void DocumentWindow::searchFromDialog() {
    auto const request = findDialog->request();
    reportSearch(lumvex::findNext(*view, request), request);
}

void DocumentWindow::replaceFromDialog() {
    auto const request = findDialog->request();
    reportSearch(replaceNext(*view, request), request);
}

void DocumentWindow::replaceAllFromDialog() {
    auto const request = findDialog->request();
    auto const needle = toView(request.needle);
    auto const count =
        needle.empty() ? 0 : view->editThroughout([&](TextBuffer& text, std::size_t& replaced) {
            return replaceAll(text, needle, toView(request.replacement), request.options, replaced);
        });
    if (count == 0) {
        tellNotFound(request);
        return;
    }
    auto const number = QLocale(QLocale::German, QLocale::Germany).toString(qulonglong{count});
    statusBar()->showMessage(count == 1 ? QStringLiteral("1 Stelle ersetzt.")
                                        : QStringLiteral("%1 Stellen ersetzt.").arg(number),
                             kNoteMilliseconds);
}

void DocumentWindow::reportSearch(FindOutcome outcome, const SearchRequest& request) {
    switch (outcome) {
        case FindOutcome::Found:
            statusBar()->clearMessage();
            break;
        case FindOutcome::FoundAfterWrapping:
            statusBar()->showMessage(request.options.backward
                                         ? QStringLiteral("Suche am Dokumentende fortgesetzt.")
                                         : QStringLiteral("Suche am Dokumentanfang fortgesetzt."),
                                     kNoteMilliseconds);
            break;
        case FindOutcome::NotFound:
            tellNotFound(request);
            break;
    }
}

void DocumentWindow::tellNotFound(const SearchRequest& request) {
    dialogs->showError(QStringLiteral("„%1“ wurde nicht gefunden.").arg(request.needle));
}

void DocumentWindow::gotoLine() {
    auto const& text = view->document();
    auto const current = text.lineOf(view->cursorPosition()) + 1;
    if (auto const line = dialogs->askLineNumber(current, text.lineCount())) {
        auto const index = std::clamp<std::size_t>(*line, 1, text.lineCount()) - 1;
        view->setCursorPosition(text.lineStart(index));
        view->centerCursor();
    }
    view->setFocus();
}

}  // namespace lumvex
