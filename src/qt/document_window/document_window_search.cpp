// Finding, replacing and going to a line in a document window.

#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <new>
#include <utility>

#include "qt/document_window/background_search.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/find_replace.h"
#include "qt/document_window/find_replace_dialog.h"
#include "qt/document_window/task_progress.h"
#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"
#include "text/text_search.h"

namespace lumvex {
namespace {

// Status-bar notes from searching and replacing vanish after this many milliseconds.
constexpr int kNoteMilliseconds = 5000;
// Selections longer than this many UTF-16 units are not proposed as the text to find.
constexpr std::size_t kLongestProposal = 200;

// The selection proposed as the text to find: only a short piece of one line.
QString proposalFrom(const TextView& view) {
    auto const selected = view.selectedText();
    // An empty, too long or multi-line selection gives an empty proposal, and showFor then keeps
    // the needle the dialog already holds.
    if (selected.empty() || selected.size() > kLongestProposal ||
        selected.find_first_of(u"\r\n") != std::u16string_view::npos) {
        return {};
    }
    return toQString(selected);
}

}  // namespace

// The dialog is created and wired on first use only, parented to this window; later calls just
// show it again with a fresh proposal from the current selection.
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
    // With no dialog yet or an empty needle there is nothing to repeat, so the key opens the find
    // dialog instead.
    if (!findDialog || findDialog->request().needle.isEmpty()) {
        find();
        return;
    }
    auto request = findDialog->request();
    // The key's direction applies to this one search only; the dialog's radio buttons stay as they
    // are.
    request.options.backward = backward;
    startSearch(request, BackgroundSearch::Kind::Find);
}

void DocumentWindow::searchFromDialog() {
    startSearch(findDialog->request(), BackgroundSearch::Kind::Find);
}

void DocumentWindow::replaceFromDialog() {
    auto const request = findDialog->request();
    // Replacing the selected match first and then searching from the new selection lets repeated
    // clicks walk from match to match.
    replaceSelectedMatch(*view, request);
    startSearch(request, BackgroundSearch::Kind::Find);
}

void DocumentWindow::replaceAllFromDialog() {
    startSearch(findDialog->request(), BackgroundSearch::Kind::ReplaceAll);
}

// The search runs on a snapshot on a thread of its own. A quick one ends before the
// window waits long enough for anyone to notice and is shown at once; a longer one shows
// its progress and "Abbrechen" while the document stays in use, and a later request
// takes its place.
void DocumentWindow::startSearch(const SearchRequest& request, BackgroundSearch::Kind kind) {
    // A running search is stopped first, so at most one BackgroundSearch exists and an old result
    // can never reach finishSearch.
    dropSearch();
    if (request.needle.isEmpty()) {
        return;
    }
    auto const& text = view->document();
    TextSnapshot snapshot;
    try {
        // Taking the snapshot can run out of memory; then the error is shown and no search starts.
        snapshot = text.snapshot();
    } catch (const std::bad_alloc&) {
        dialogs->showError(QString::fromStdString(editOutOfMemory().message()));
        return;
    }
    // Backward searches start at the selection's start and forward ones at its end, so a match
    // that is already selected is not found again.
    auto const from = request.options.backward ? view->selectionStart() : view->selectionEnd();
    searching = new BackgroundSearch(std::move(snapshot), request, kind, from, this);
    // Remembered so that finishSearch can tell whether the text was edited while the search ran.
    searchVersion = text.version();
    connect(&searching->task(), &BackgroundTask::finished, this, &DocumentWindow::finishSearch);
    searching->start();
    // With positive patience, a search finishing within it is shown right here and the progress
    // widget is never involved; with zero patience every search takes the path below.
    if (searchPatience.count() > 0 && searching->task().finishWithin(searchPatience)) {
        finishSearch();
        return;
    }
    // From here the result arrives through the finished signal; the progress widget shows itself
    // only once the work has run long enough.
    searchingProgress->follow(searching->task());
    searchingProgress->setLabel(kind == BackgroundSearch::Kind::Find
                                    ? QStringLiteral("Suchen …")
                                    : QStringLiteral("Ersetzen …"));
}

void DocumentWindow::dropSearch() {
    // Clearing `searching` and disconnecting first keeps the old task's finished signal from
    // reaching finishSearch, which expects `searching` to hold the search that finished.
    if (auto* const old = std::exchange(searching, nullptr)) {
        old->task().disconnect(this);
        old->task().requestStop();
        old->deleteLater();
        searchingProgress->stop();
    }
}

void DocumentWindow::finishSearch() {
    // Called by the finished signal or straight from startSearch; `searching` is cleared first so
    // a restart below can set a new one.
    auto* const done = std::exchange(searching, nullptr);
    done->deleteLater();
    searchingProgress->stop();
    auto const request = done->request();
    // "Abbrechen" was pressed: only a short note, no result and no not-found message.
    if (done->task().stopRequested()) {
        statusBar()->showMessage(QStringLiteral("Suche abgebrochen."), kNoteMilliseconds);
        return;
    }
    if (view->document().version() != searchVersion) {
        // Edited meanwhile: the result belongs to a text that is gone. Once more, on the
        // text as it is now, from where the selection is now.
        startSearch(request, done->kind());
        return;
    }
    auto result = done->takeResult();
    if (result.outOfMemory) {
        dialogs->showError(QString::fromStdString(editOutOfMemory().message()));
        return;
    }
    if (done->kind() == BackgroundSearch::Kind::ReplaceAll) {
        showReplaced(std::move(result.replaced), request);
        return;
    }
    if (!result.found) {
        reportSearch(FindOutcome::NotFound, request);
        return;
    }
    // The match is selected over the needle's length: found at 10 with needle "abc" selects 10 to
    // 13.
    view->select(*result.found, *result.found + static_cast<std::size_t>(request.needle.size()));
    reportSearch(result.wrapped ? FindOutcome::FoundAfterWrapping : FindOutcome::Found, request);
}

void DocumentWindow::showReplaced(ReplacedText replaced, const SearchRequest& request) {
    // No match at all: the not-found message, and the document is left unedited.
    if (replaced.count == 0) {
        tellNotFound(request);
        return;
    }
    // A failure is told by the view.
    auto const count = view->editThroughout([&](TextBuffer& text, std::size_t& changes) {
        auto status = text.replaceWhole(std::move(replaced.text));
        // The count is reported only when the whole text was replaced, so a count of 0 below means
        // the edit failed and the view has told of it.
        changes = status ? replaced.count : 0;
        return status;
    });
    if (count == 0) {
        return;
    }
    // German digit grouping, e.g. 1540 shows as "1.540".
    auto const number = QLocale(QLocale::German, QLocale::Germany).toString(qulonglong{count});
    statusBar()->showMessage(count == 1 ? QStringLiteral("1 Stelle ersetzt.")
                                        : QStringLiteral("%1 Stellen ersetzt.").arg(number),
                             kNoteMilliseconds);
}

void DocumentWindow::reportSearch(FindOutcome outcome, const SearchRequest& request) {
    switch (outcome) {
        case FindOutcome::Found:
            // A plain find clears any earlier note, such as a wrap message.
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
    // lineOf counts from 0 and the dialog from 1, so the cursor's line is shifted by one here and
    // back below.
    auto const current = text.lineOf(view->cursorPosition()) + 1;
    if (auto const line = dialogs->askLineNumber(current, text.lineCount())) {
        auto const index = std::clamp<std::size_t>(*line, 1, text.lineCount()) - 1;
        view->setCursorPosition(text.lineStart(index));
        view->centerCursor();
    }
    // Focus goes back to the text whether the dialog was accepted or cancelled.
    view->setFocus();
}

}  // namespace lumvex
