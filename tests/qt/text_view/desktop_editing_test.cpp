// Editing as on the desktop and finding and replacing, in a document window as the open
// command leaves it.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include "hidden_document_window.h"
#include "loaded_text.h"
#include "qt/document_window/document_window.h"
#include "qt/document_window/document_window_output.h"
#include "qt/document_window/find_replace_dialog.h"
#include "qt/document_window/task_progress.h"
#include "qt/text_view/qt_character_classes.h"
#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"
#include "qt/text_view/view_context_menu.h"
#include "text/text_buffer.h"

using namespace lumvex;
using testing::loadedText;
using testing::wholeText;

namespace {

// Answers every dialog the window asks for without showing anything. Unsaved changes are
// discarded, lossy saves refused, and save target and font choices come back empty. Line-number
// questions and error messages are recorded in asked, so a test can check exactly what the window
// asked.
class ScriptedDialogs final : public DocumentDialogs {
  public:
    SaveChoice askSaveChanges(const QString&) override { return SaveChoice::Discard; }
    bool confirmLossySave(std::size_t, SaveFormat) override { return false; }
    std::optional<SaveTarget> chooseSaveTarget(const SaveTarget&) override { return {}; }
    // Records "line current of last" and answers with lineNumber. An empty answer acts as a
    // cancelled dialog, which gotoLineMovesTheCursorAndTheStatusBarFollows relies on.
    std::optional<std::size_t> askLineNumber(std::size_t current, std::size_t last) override {
        asked << QString("line %1 of %2").arg(current).arg(last);
        return lineNumber;
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    void showError(const QString& message) override { asked << "error " + message; }

    // Every question and error in the order they came. Tests compare the whole list, so an extra
    // message fails them.
    QStringList asked;
    // The answer the next askLineNumber gives; empty until a test sets it.
    std::optional<std::size_t> lineNumber;
};

// The plain way: every place compared in turn.
std::optional<std::size_t> naiveFind(std::u16string_view text, std::u16string_view needle,
                                     std::size_t from, SearchOptions options) {
    // Compares needle.size() units at `at` in the chosen case mode. With whole words, the
    // characters on either side must not be word characters: underscore, letters, digits and
    // combining marks count as word characters. Example: in "a_b", needle "a" at 0 fails whole
    // words because text[1] is '_'.
    auto const matchesAt = [&](std::size_t at) {
        auto const piece = toQString(text.substr(at, needle.size()));
        if (piece.compare(toQString(needle),
                          options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) {
            return false;
        }
        auto const word = [](char16_t c) {
            return c == u'_' || QChar(c).isLetterOrNumber() || QChar(c).isMark();
        };
        auto const end = at + needle.size();
        return !options.wholeWords ||
               ((at == 0 || !word(text[at - 1])) && (end == text.size() || !word(text[end])));
    };
    // A needle longer than the text cannot fit anywhere.
    if (needle.size() > text.size()) {
        return std::nullopt;
    }
    // Backward scans starts from min(from, size) − 1 down to 0 and accepts only a match that ends
    // at or before that clamped from. Example: "abab", needle "ab", from 3: start 2 ends at 4 > 3
    // and is skipped; start 0 ends at 2 and is returned.
    if (options.backward) {
        for (auto at = std::min(from, text.size()); at-- > 0;) {
            if (at + needle.size() <= std::min(from, text.size()) && matchesAt(at)) {
                return at;
            }
        }
        return std::nullopt;
    }
    // Forward returns the first fitting match starting at or after from. A from past the text's
    // end yields nothing at once.
    for (auto at = from; at + needle.size() <= text.size(); ++at) {
        if (matchesAt(at)) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

class DesktopEditingTest : public QObject {
    Q_OBJECT

  private:
    // A guarded pointer, so cleanup can tell whether the window still exists before deleting it.
    QPointer<DocumentWindow> window;
    // Points into the ScriptedDialogs the window owns after setDialogs; valid only while that
    // window lives.
    ScriptedDialogs* dialogs = nullptr;

    // Valid only after openDocument has set window.
    TextView& view() { return window->editor(); }

    // Created hidden, filled and revealed, as the open command does.
    void openDocument(std::u16string_view content) {
        // The order matters. The document is filled while its window is still hidden, and the
        // scripted dialogs are installed before reveal, so the shown window only ever asks them.
        // Waiting for activation lets the key clicks that follow reach the window.
        DocumentWindowFactory factory;
        auto created = factory.createDocument();
        QVERIFY(created.status.ok());
        QVERIFY(created.document->append(content).ok());
        window = hiddenDocumentWindow();
        QVERIFY(window);
        // The raw pointer is taken before ownership moves into the window.
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window->setDialogs(std::move(scripted));
        QVERIFY(created.document->reveal().ok());
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // The middle of a text cell, in the viewport.
    QPoint cellPoint(std::size_t row, double column) {
        // Assumes every character is one 'M' advance wide and text starts 4 pixels in; returns the
        // cell's centre. Rows count from the document's first line, the empty one before the
        // loaded text. Example: advance 8, spacing 16, row 1, column 2 gives (4 + 2.5·8, 1.5·16) =
        // (24, 24).
        auto const width = QFontMetricsF(view().font()).horizontalAdvance(QLatin1Char('M'));
        auto const height = QFontMetrics(view().font()).lineSpacing();
        return {static_cast<int>(4 + (column + 0.5) * width),
                static_cast<int>((static_cast<double>(row) + 0.5) * height)};
    }

    // Null while the window has no find dialog child, i.e. before find or replace has been called.
    FindReplaceDialog* findDialog() { return window->findChild<FindReplaceDialog*>(); }

    // Fields are found by object name. Direction is chosen by checking the "upward" or "downward"
    // radio button.
    void setSearch(const QString& needle, bool matchCase, bool wholeWords, bool backward,
                   const QString& replacement = {}) {
        auto* dialog = findDialog();
        dialog->findChild<QLineEdit*>("needle")->setText(needle);
        dialog->findChild<QLineEdit*>("replacement")->setText(replacement);
        dialog->findChild<QCheckBox*>("matchCase")->setChecked(matchCase);
        dialog->findChild<QCheckBox*>("wholeWords")->setChecked(wholeWords);
        dialog->findChild<QRadioButton*>(backward ? "upward" : "downward")->setChecked(true);
    }

    // Matches the caption without its '&'. Fails the test if the button is disabled or absent.
    void press(const QString& button) {
        for (auto* candidate : findDialog()->findChildren<QPushButton*>()) {
            if (candidate->text().remove('&') == button) {
                QVERIFY(candidate->isEnabled());
                candidate->click();
                return;
            }
        }
        QFAIL(qPrintable("no button " + button));
    }

  private slots:
    // Deletes only a window that still exists. Clearing the clipboard keeps one test's text from
    // enabling Paste in the next, as contextMenuEnablesWhatCanAct checks.
    void cleanup() {
        if (window) {
            window->setWindowModified(false);
            delete window.data();
        }
        QGuiApplication::clipboard()->clear();
    }

    // The text model's search with the window's character classes against a comparison
    // at every place, on texts made of few letters so that matches overlap and crowd
    // the edges.
    void searchAgreesWithComparingEveryPlace() {
        // 400 random rounds over an alphabet chosen to exercise the options. It has a case pair
        // outside ASCII (ä/Ä), underscore as a word character, and space as a separator.
        auto const classes = makeQtCharacterClasses();
        auto* random = QRandomGenerator::global();
        std::u16string const letters = u"aAb \u00E4\u00C4_";
        for (int round = 0; round < 400; ++round) {
            // Text length is 0–39 and needle length 1–3, since bounded excludes its upper limit.
            // from ranges up to text.size() + 1, one past the end.
            std::u16string text(random->bounded(0, 40), u' ');
            for (auto& c : text) {
                c = letters[random->bounded(static_cast<int>(letters.size()))];
            }
            std::u16string needle(random->bounded(1, 4), u' ');
            for (auto& c : needle) {
                c = letters[random->bounded(static_cast<int>(letters.size()))];
            }
            auto const buffer = loadedText(text);
            SearchOptions const options{random->bounded(2) == 1, random->bounded(2) == 1,
                                        random->bounded(2) == 1, classes.get()};
            auto const from =
                static_cast<std::size_t>(random->bounded(0, static_cast<int>(text.size()) + 2));
            auto const found = findText(buffer, needle, from, options);
            auto const expected = naiveFind(text, needle, from, options);
            auto const describe = QString("text '%1' needle '%2' from %3 case %4 words %5 up %6")
                                      .arg(toQString(text), toQString(needle))
                                      .arg(from)
                                      .arg(options.matchCase)
                                      .arg(options.wholeWords)
                                      .arg(options.backward);
            // Whether anything was found is compared first, so the positions are only dereferenced
            // when both sides found one.
            QVERIFY2(found.has_value() == expected.has_value(), qPrintable(describe));
            if (found) {
                QVERIFY2(*found == *expected, qPrintable(describe));
            }
        }
    }

    // One character per menu entry: the entry's letter when enabled, '.' when not. With "eins
    // zwei", a partial selection enables cut, copy, delete and select all. Selecting everything
    // disables select all. After undo, only redo and select all remain.
    void contextMenuEnablesWhatCanAct_data() {
        QTest::addColumn<QString>("situation");
        // Enabled entries, in menu order: undo, redo, cut, copy, paste, delete, select all.
        QTest::addColumn<QString>("enabled");
        QTest::newRow("untouched") << "untouched"
                                   << "......A";
        QTest::newRow("part selected") << "part selected"
                                       << "..XC.DA";
        QTest::newRow("all selected") << "all selected"
                                      << "..XC.D.";
        QTest::newRow("clipboard holds text") << "clipboard"
                                              << "....V.A";
        QTest::newRow("after typing") << "typed"
                                      << "U.....A";
        QTest::newRow("after undo") << "undone"
                                    << ".R....A";
        QTest::newRow("emptied") << "emptied"
                                 << "U......";
    }

    // The emptied case selects and deletes all the text, leaving undo as the only enabled entry.
    void contextMenuEnablesWhatCanAct() {
        QFETCH(QString, situation);
        QFETCH(QString, enabled);
        openDocument(u"eins zwei");
        auto& editor = view();
        if (situation == "part selected") {
            editor.select(1, 5);
        } else if (situation == "all selected") {
            editor.selectAll();
        } else if (situation == "clipboard") {
            QGuiApplication::clipboard()->setText("x");
        } else if (situation == "typed" || situation == "undone") {
            QTest::keyClicks(&editor, "ab");
            if (situation == "undone") {
                editor.undo();
            }
        } else if (situation == "emptied") {
            editor.selectAll();
            editor.deleteSelection();
        }
        auto const menu = makeViewContextMenu(editor);
        QString states;
        // One letter per non-separator entry in menu order, so the comparison also pins the count
        // and order of entries.
        QString const marks = "URXCVDA";
        int entry = 0;
        for (auto* action : menu->actions()) {
            if (!action->isSeparator()) {
                states += action->isEnabled() ? marks[entry] : QChar('.');
                ++entry;
            }
        }
        QCOMPARE(states, enabled);
    }

    // Strg+Z takes back what was typed in steps as desktop editors make them: by words and
    // lines, and after a cursor move or a pause.
    void undoTakesBackTypingByWordsAndLines() {
        // The document starts as just its leading line break. Cursor 1 is after it, and all typing
        // lands on the second line.
        openDocument(u"");
        auto& editor = view();
        editor.setCursorPosition(1);
        auto const type = [&](const QString& keys) {
            for (auto const key : keys) {
                if (key == u'\n') {
                    QTest::keyClick(&editor, Qt::Key_Return);
                } else {
                    QTest::keyClicks(&editor, QString(key));
                }
            }
        };
        auto const undoOnce = [&] {
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
            return QString::fromStdU16String(wholeText(editor.document()));
        };
        // Undo steps go backwards. The first takes "drei", the word started after the last break.
        // The second takes that break. The third takes the second "zwei" and leaves its preceding
        // space.
        type(" eins\nzwei zwei\ndrei");
        QCOMPARE(undoOnce(), "\n eins\nzwei zwei\n");
        QCOMPARE(undoOnce(), "\n eins\nzwei zwei");
        QCOMPARE(undoOnce(), "\n eins\nzwei ");

        // Moving left and right ends the step, so one undo removes only "cd".
        type("ab");  // the cursor goes away and comes back
        QTest::keyClick(&editor, Qt::Key_Left);
        QTest::keyClick(&editor, Qt::Key_Right);
        type("cd");
        QCOMPARE(undoOnce(), "\n eins\nzwei ab");
        type("ef");
        // A pause of just over a second ends the step, so undo removes only "gh" and leaves
        // "abef".
        QTest::qWait(1100);  // a pause in typing
        type("gh");
        QCOMPARE(undoOnce(), "\n eins\nzwei abef");
    }

    // Enter takes the line break the document has there; pasted text keeps its own.
    void enterTakesTheDocumentsLineEnding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("Windows") << "eins\r\nzwei"
                                 << "\neins\r\n\r\nzwei|a\nb";
        QTest::newRow("Unix") << "eins\nzwei"
                              << "\neins\n\nzwei|a\nb";
        QTest::newRow("old Mac") << "eins\rzwei"
                                 << "\neins\r\rzwei|a\nb";
    }

    void enterTakesTheDocumentsLineEnding() {
        QFETCH(QString, text);
        QFETCH(QString, after);
        openDocument(text.toStdU16String());
        auto& editor = view();
        // Offset 0 is the leading line break, so 1–4 is "eins" and 5 is just after it.
        editor.setCursorPosition(5);  // after "eins"
        QTest::keyClick(&editor, Qt::Key_Return);
        editor.setCursorPosition(editor.document().size());
        QGuiApplication::clipboard()->setText("|a\nb");
        editor.paste();
        QCOMPARE(QString::fromStdU16String(wholeText(editor.document())), after);
        // In a CR LF text the new break is one: Strg+Z takes it back whole.
        editor.undo();
        editor.undo();
        QCOMPARE(QString::fromStdU16String(wholeText(editor.document())), "\n" + text);
    }

    // select(1, 6) covers "eins ", so deleting it leaves "zwei". Entries are matched by the text
    // before the tab, with '&' removed.
    void contextMenuEntriesAct() {
        openDocument(u"eins zwei");
        auto& editor = view();
        editor.select(1, 6);
        auto const menu = makeViewContextMenu(editor);
        auto const entry = [&](const QString& name) {
            for (auto* action : menu->actions()) {
                if (action->text().section('\t', 0, 0).remove('&') == name) {
                    return action;
                }
            }
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY(entry("Löschen") && entry("Wiederherstellen") && entry("Alles markieren"));
        entry("Löschen")->trigger();
        QCOMPARE(wholeText(editor.document()), u"\nzwei");
        // A freshly built menu's first entry is undo, per the entry order in
        // contextMenuEnablesWhatCanAct_data.
        makeViewContextMenu(editor)->actions().first()->trigger();  // Rückgängig
        QCOMPARE(wholeText(editor.document()), u"\neins zwei");
    }

    // Matches of "rot" in the text below start at 1, 5, 9, 13 ("rotieren") and 23 ("Brot").
    void findWithOptionsInBothDirections_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QList<int>>("starts");   // after each press of "Weitersuchen"
        QTest::addColumn<QList<int>>("wrapped");  // the presses that went round the end
        QTest::newRow("any case, down")
            << "rot" << false << false << false << QList<int>{1, 5, 9, 13, 24, 1} << QList<int>{5};
        QTest::newRow("any case, up")
            << "rot" << false << false << true << QList<int>{24, 13, 9, 5, 1, 24} << QList<int>{5};
        QTest::newRow("case, down")
            << "rot" << true << false << false << QList<int>{5, 13, 24, 5} << QList<int>{3};
        QTest::newRow("whole words, down")
            << "rot" << false << true << false << QList<int>{1, 5, 9, 1} << QList<int>{3};
        QTest::newRow("whole words and case, up")
            << "ROT" << true << true << true << QList<int>{9, 9} << QList<int>{1};
    }

    // For upward searches the cursor starts at the end, so the first press finds the last match.
    // The status bar is cleared before each press so only that press's message is checked. The
    // empty asked list shows no not-found error came.
    void findWithOptionsInBothDirections() {
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        QFETCH(bool, backward);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, wrapped);
        openDocument(u"Rot rot ROT rotieren, Brot");
        view().setCursorPosition(backward ? view().document().size() : 0);
        window->find();
        QVERIFY(findDialog() && findDialog()->isVisible());
        setSearch(needle, matchCase, wholeWords, backward);
        for (int i = 0; i < starts.size(); ++i) {
            window->statusBar()->clearMessage();
            press("Weitersuchen");
            QCOMPARE(view().selectionStart(), std::size_t(starts[i]));
            QCOMPARE(view().selectedText().size(), std::size_t(needle.size()));
            QCOMPARE(window->statusBar()->currentMessage(),
                     !wrapped.contains(i) ? QString()
                     : backward           ? QString("Suche am Dokumentende fortgesetzt.")
                                          : QString("Suche am Dokumentanfang fortgesetzt."));
        }
        QVERIFY(dialogs->asked.isEmpty());
    }

    // F3 goes down and Umschalt+F3 up whatever the dialog's direction; a needle that is
    // nowhere is said so.
    void findAgainKeysAndNotFound() {
        // "ab" starts at 1, 4 and 7. The dialog is set upward, yet F3 from cursor 5 goes down to
        // 7, and Shift+F3 from the match at 7 goes up to 4. "zz" is nowhere, so it ends in one
        // error message.
        openDocument(u"ab ab ab");
        window->find();
        setSearch("ab", false, false, true);
        findDialog()->hide();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        view().setCursorPosition(5);
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(view().selectionStart(), 7u);
        QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(view().selectionStart(), 4u);
        setSearch("zz", false, false, false);
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(dialogs->asked, QStringList{"error „zz“ wurde nicht gefunden."});
    }

    // A search that the window does not wait for goes on while the document is in use;
    // an edit meanwhile makes it search the text as it is now, from the cursor as it is
    // now, and a later request takes the place of the running one.
    void backgroundSearchFindsInTheTextAsItIsNow() {
        // Zero patience sends every search to the background. The second request replaces the
        // first one ("zwei"). Inserting "ab" at 1 shifts the first "Ziel" from 6 to 8. The
        // restarted search runs from cursor 0, finds 8, not the later "Ziel", and no error
        // appears.
        openDocument(u"eins Ziel zwei Ziel");
        window->setSearchPatience(std::chrono::milliseconds(0));
        window->find();
        setSearch("zwei", true, false, false);
        press("Weitersuchen");
        QVERIFY(window->isSearching());
        setSearch("Ziel", true, false, false);
        press("Weitersuchen");
        QVERIFY(window->isSearching());
        QCOMPARE(view().selectionEnd(), 0u);
        view().replaceText(1, 0, u"ab");  // the cursor stays at 0: searched from there
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(view().selectionStart(), 8u);
        QCOMPARE(view().selectedText(), u"Ziel");
        QVERIFY(dialogs->asked.isEmpty());
    }

    // While the replacement runs, " AB" is typed at the end (offset 9). The finished run replaces
    // all four matches, the new one included, and reports 4. One undo restores the text as typed,
    // so replace-all is a step of its own, separate from the typing.
    void backgroundReplaceAllReplacesEditsMadeMeanwhile() {
        openDocument(u"ab Ab ab");
        window->setSearchPatience(std::chrono::milliseconds(0));
        window->replace();
        setSearch("ab", false, false, false, "x");
        press("Alle ersetzen");
        QVERIFY(window->isSearching());
        QCOMPARE(wholeText(view().document()), u"\nab Ab ab");
        view().setCursorPosition(9);
        QTest::keyClicks(&view(), " AB");
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(wholeText(view().document()), u"\nx x x x");
        QCOMPARE(window->statusBar()->currentMessage(), QString("4 Stellen ersetzt."));
        view().undo();
        QCOMPARE(wholeText(view().document()), u"\nab Ab ab AB");
    }

    // "Abbrechen" drops the search: text, cursor and selection stay as they were.
    void cancelledSearchLeavesTheCursor_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::newRow("find") << "Weitersuchen" << QString("Suchen …");
        QTest::newRow("replace all") << "Alle ersetzen" << QString("Ersetzen …");
    }

    // select(3, 2) leaves the selection 2–3 with the cursor at one end, and that position is
    // saved. The progress label shows which operation runs. After cancelling, nothing is replaced,
    // there is no undo step, and the selection is where it was.
    void cancelledSearchLeavesTheCursor() {
        QFETCH(QString, button);
        QFETCH(QString, label);
        openDocument(u"Ziel Ziel Ziel");
        window->setSearchPatience(std::chrono::milliseconds(0));
        view().select(3, 2);
        auto const cursor = view().cursorPosition();
        window->replace();
        setSearch("Ziel", true, false, false, "x");
        press(button);
        QVERIFY(window->isSearching());
        QVERIFY(window->searchProgress().findChild<QLabel*>()->text() == label);
        window->searchProgress().cancelButton().click();
        QTRY_VERIFY(!window->isSearching());
        QCOMPARE(wholeText(view().document()), u"\nZiel Ziel Ziel");
        QCOMPARE(view().cursorPosition(), cursor);
        QCOMPARE(view().selectionStart(), 2u);
        QCOMPARE(view().selectionEnd(), 3u);
        QVERIFY(!view().canUndo());
        QCOMPARE(window->statusBar()->currentMessage(), QString("Suche abgebrochen."));
        QVERIFY(dialogs->asked.isEmpty());
    }

    // Offsets 6–9 are "zwei", which becomes the proposed needle. Ctrl+H pressed in the dialog
    // switches it to replacing. Shift+F3 from the selected "zwei" finds none above, wraps and
    // finds the same "zwei" at 6.
    void ctrlFProposesTheSelection() {
        openDocument(u"eins zwei\ndrei");
        view().select(6, 10);
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findDialog()->isVisible());
        QCOMPARE(findDialog()->request().needle, QString("zwei"));
        QVERIFY(!findDialog()->replacing());
        // The window's keys work in the dialog too.
        QVERIFY(QTest::qWaitForWindowActive(findDialog()));
        QTest::keyClick(findDialog(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(findDialog()->replacing());
        QTest::keyClick(findDialog(), Qt::Key_F3,
                        Qt::ShiftModifier);  // from "zwei" up, round the end
        QCOMPARE(view().selectionStart(), 6u);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Suche am Dokumentende fortgesetzt."));
    }

    // Case and whole words leave only the lowercase "hund" at 6 and 17. The first press only
    // selects 6, since nothing matching was selected yet. The second replaces it and selects the
    // next match, now at 18 because "Katze" is one unit longer. The third replaces that and finds
    // no more, which gives the error.
    void replaceOneAtATime() {
        openDocument(u"Hund hund Hunde hund");
        window->replace();
        setSearch("hund", true, true, false, "Katze");
        press("Ersetzen");  // nothing selected yet: finds the first
        QCOMPARE(view().selectionStart(), 6u);
        QCOMPARE(wholeText(view().document()), u"\nHund hund Hunde hund");
        press("Ersetzen");
        QCOMPARE(wholeText(view().document()), u"\nHund Katze Hunde hund");
        QCOMPARE(view().selectionStart(), 18u);
        press("Ersetzen");
        QCOMPARE(wholeText(view().document()), u"\nHund Katze Hunde Katze");
        QCOMPARE(dialogs->asked, QStringList{"error „hund“ wurde nicht gefunden."});
    }

    // In "ab Ab abe BAb / ab", any case matches all five. Whole words with case keeps only the
    // first and last "ab": "Ab" fails case, and "abe" and "BAb" fail whole words.
    void replaceAllIsOneStepOfUndo_data() {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("note");
        QTest::newRow("any case") << false << false << "\nx x xe Bx\nx!"
                                  << "5 Stellen ersetzt.";
        QTest::newRow("whole words, case") << true << true << "\nx Ab abe BAb\nx!"
                                           << "2 Stellen ersetzt.";
    }

    void replaceAllIsOneStepOfUndo() {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        QFETCH(QString, result);
        QFETCH(QString, note);
        // original includes the document's leading line break; openDocument gets it without. The
        // cursor goes to the end, so "!" is appended.
        std::u16string const original = u"\nab Ab abe BAb\nab";
        openDocument(original.substr(1));
        view().setCursorPosition(original.size());
        QTest::keyClicks(&view(), "!");  // an earlier edit, which undo must leave alone
        window->replace();
        setSearch("ab", matchCase, wholeWords, false, "x");
        press("Alle ersetzen");
        QCOMPARE(toQString(wholeText(view().document())), result);
        QCOMPARE(window->statusBar()->currentMessage(), note);
        view().undo();
        QCOMPARE(wholeText(view().document()), original + u"!");
        QVERIFY(view().canRedo());
        view().undo();
        QCOMPARE(wholeText(view().document()), original);
        view().redo();
        view().redo();
        QCOMPARE(toQString(wholeText(view().document())), result);
    }

    void gotoLineMovesTheCursorAndTheStatusBarFollows() {
        openDocument(u"eins\r\nzwei\rdrei\nvier");
        auto* position = window->statusBar()->findChild<QToolButton*>("cursorPosition");
        QVERIFY(position);
        QCOMPARE(position->text(), QString("Zeile 1, Spalte 1"));
        dialogs->lineNumber = 4;
        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(dialogs->asked, QStringList{"line 1 of 5"});
        QCOMPARE(view().cursorPosition(), 12u);
        QCOMPARE(position->text(), QString("Zeile 4, Spalte 1"));
        QTest::keyClick(&view(), Qt::Key_End);
        QCOMPARE(position->text(), QString("Zeile 4, Spalte 5"));
        dialogs->lineNumber = std::nullopt;  // cancelled: nothing moves
        position->click();
        QCOMPARE(dialogs->asked.last(), QString("line 4 of 5"));
        QCOMPARE(view().cursorPosition(), 16u);
    }

    // Tab stays a character; Strg+Tab and Strg+Umschalt+Tab leave the view.
    void ctrlTabLeavesTheView() {
        openDocument(u"ab");
        auto& editor = view();
        QVERIFY(editor.hasFocus());
        QTest::keyClick(&editor, Qt::Key_Tab);
        QCOMPARE(wholeText(editor.document()), u"\t\nab");
        QTest::keyClick(&editor, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(!editor.hasFocus());
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("cursorPosition"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // and back
        QVERIFY(editor.hasFocus());
        QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!editor.hasFocus());
        QCOMPARE(wholeText(editor.document()), u"\t\nab");
    }

    // Ctrl+Plus on the main keys and on the keypad each add one point; Ctrl+Minus removes one and
    // Ctrl+0 restores the start size. The wheel counts 120 units as a notch: 60 + 60 make one step
    // up, and −240 makes two steps down, from +1 to −1. A hundred zoom-outs stop at no less than 4
    // points.
    void zoomWithKeysAndWheel() {
        openDocument(u"ab");
        auto& editor = view();
        auto const size = editor.font().pointSizeF();
        auto const rowHeight = [&] { return QFontMetrics(editor.font()).lineSpacing(); };
        auto const startHeight = rowHeight();
        QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(editor.font().pointSizeF(), size + 2);
        QVERIFY(rowHeight() > startHeight);
        QTest::keyClick(&editor, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(editor.font().pointSizeF(), size + 1);
        QTest::keyClick(&editor, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(editor.font().pointSizeF(), size);
        QCOMPARE(wholeText(editor.document()), u"\nab");  // none of the keys typed anything

        auto const wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(10, 10), editor.viewport()->mapToGlobal(QPointF(10, 10)), {},
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(editor.viewport(), &event);
        };
        wheel(60, Qt::ControlModifier);  // half a notch: not yet
        QCOMPARE(editor.font().pointSizeF(), size);
        wheel(60, Qt::ControlModifier);
        QCOMPARE(editor.font().pointSizeF(), size + 1);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(editor.font().pointSizeF(), size - 1);
        for (int i = 0; i < 100; ++i) {
            editor.zoomOut();
        }
        QVERIFY(editor.font().pointSizeF() >= 4);
    }

    // The point lies inside "zwei". The double click selects the word. The press and release right
    // after it at the same place count as a third click, which selects the whole line including
    // its CR LF.
    void tripleClickSelectsTheLine() {
        openDocument(u"eins zwei\r\ndrei");
        auto* area = view().viewport();
        auto const at = cellPoint(1, 6);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QCOMPARE(view().selectedText(), u"zwei");
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QCOMPARE(view().selectedText(), u"eins zwei\r\n");
        // A fourth click is a plain click again.
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
        QVERIFY(!view().hasSelection());
    }

    // Selecting with the mouse offers the text; the middle button pastes it where it
    // points, and it stays on offer after the selection is gone or edited away.
    void middleClickPastesTheSelection() {
        openDocument(u"eins zwei\ndrei");
        auto& editor = view();
        editor.setSelectionClipboardMode(QClipboard::Clipboard);
        auto* area = editor.viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, cellPoint(1, 0));
        QTest::mouseMove(area, cellPoint(1, 3.6));
        QTest::mouseRelease(area, Qt::LeftButton, {}, cellPoint(1, 3.6));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("eins"));
        QTest::mouseClick(area, Qt::LeftButton, {}, cellPoint(2, 0));
        QVERIFY(!editor.hasSelection());
        QTest::mouseClick(area, Qt::MiddleButton, {}, cellPoint(2, 3.6));
        QCOMPARE(wholeText(editor.document()), u"\neins zwei\ndreieins");
        editor.select(6, 10);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("zwei"));
        QTest::keyClicks(&editor, "X");  // typed over: the offer keeps the words
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("zwei"));
    }

    // Column 4.6 is 5.1 cell widths in, nearest the boundary before "zwei". The dropped text ends
    // up selected, and one undo removes it.
    void dropFromAnotherProgramInsertsAtThePoint() {
        openDocument(u"eins zwei");
        auto* area = view().viewport();
        QMimeData data;
        data.setText("drei ");
        auto const at = cellPoint(1, 4.6);  // before "zwei"
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(wholeText(view().document()), u"\neins drei zwei");
        QCOMPARE(view().selectedText(), u"drei ");
        view().undo();
        QCOMPARE(wholeText(view().document()), u"\neins zwei");
    }

    // Dragging a selection below the view keeps scrolling until the button is let go.
    void selectingBeyondTheViewScrolls() {
        std::u16string text;
        for (int i = 0; i < 500; ++i) {
            text += u"Zeile\n";
        }
        openDocument(text);
        auto& editor = view();
        auto* area = editor.viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, cellPoint(0, 0));
        QTest::mouseMove(area, QPoint(10, area->height() + 40));
        QTRY_VERIFY(editor.verticalScrollBar()->value() > 20);
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, area->height() + 40));
        auto const stopped = editor.verticalScrollBar()->value();
        QTest::qWait(150);
        QCOMPARE(editor.verticalScrollBar()->value(), stopped);
        QCOMPARE(editor.selectionStart(), 0u);
        QVERIFY(editor.selectionEnd() > 20 * 6);
    }

    // Distinctive palette colours make the selected cells identifiable. Pixel positions are scaled
    // from widget to image size, since the grabbed image may be larger than the widget. The
    // 0xFFFFFF mask drops alpha. select(1, 5) covers columns 0–3 of row 1, and each range is
    // sampled ±4 pixels around the row's centre.
    void selectionIsDrawnInTheHighlightColours() {
        openDocument(u"MMMM MMMM");
        auto& editor = view();
        QPalette palette = editor.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
        palette.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
        editor.setPalette(palette);
        editor.select(1, 5);  // the first "MMMM"
        auto const image = editor.viewport()->grab().toImage();
        auto const colours = [&](int firstColumn, int lastColumn) {
            QSet<QRgb> seen;
            auto const from = cellPoint(1, firstColumn - 0.5);
            auto const to = cellPoint(1, lastColumn + 0.5);
            for (int x = from.x(); x < to.x(); ++x) {
                for (int y = from.y() - 4; y <= from.y() + 4; ++y) {
                    seen.insert(image.pixel(x * image.width() / editor.viewport()->width(),
                                            y * image.height() / editor.viewport()->height()) &
                                0xFFFFFF);
                }
            }
            return seen;
        };
        auto const selected = colours(0, 3);
        auto const plain = colours(5, 8);
        QVERIFY(selected.contains(QColor(0, 0, 200).rgb() & 0xFFFFFF));
        QVERIFY(selected.contains(QColor(255, 255, 0).rgb() & 0xFFFFFF));
        QVERIFY(!selected.contains(QColor(Qt::black).rgb() & 0xFFFFFF));
        QVERIFY(plain.contains(QColor(Qt::black).rgb() & 0xFFFFFF));
        QVERIFY(!plain.contains(QColor(255, 255, 0).rgb() & 0xFFFFFF));
    }

    // A page key turns the view by a page and the cursor keeps its place on screen;
    // Strg+Pos1 and Strg+Ende go to the document's ends.
    void pageKeysAndDocumentEnds() {
        // 300 lines of six units each. rowStart(1) is offset 1, the first "Zeile" after the
        // leading break. PageDown scrolls one page step and moves the cursor as many rows, keeping
        // its place on screen; PageUp undoes both. Ctrl+Shift+Home from the end selects everything
        // back to offset 0.
        std::u16string text;
        for (int i = 0; i < 300; ++i) {
            text += u"Zeile\n";
        }
        openDocument(text);
        auto& editor = view();
        auto* bar = editor.verticalScrollBar();
        auto const page = static_cast<std::size_t>(bar->pageStep());
        auto const rowStart = [](std::size_t row) { return 1 + 6 * (row - 1); };
        editor.setCursorPosition(rowStart(3));
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(bar->value(), static_cast<int>(page));
        QCOMPARE(editor.cursorPosition(), rowStart(3 + page));
        QTest::keyClick(&editor, Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(editor.cursorPosition(), rowStart(3));
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor.cursorPosition(), editor.document().size());
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.selectedText(), wholeText(editor.document()));
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(DesktopEditingTest)
#include "desktop_editing_test.moc"
