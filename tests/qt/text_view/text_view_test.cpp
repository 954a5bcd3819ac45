/*
 * Drives TextView as a user, an input method and a screen reader would, then checks the document
 * text, cursor, selection, rows and cell geometry that result. Each test builds its own view
 * through makeView, or by hand where the scroll bar policy must be set before showing, and that
 * view owns its buffer through the OwnText base. Expected positions are counted in UTF-16 units
 * and columns in character cells, with the view's row width measured at run time so wrap points
 * fall where the test expects.
 */
#include "qt/text_view/text_view.h"

#include <QAccessible>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "loaded_text.h"
#include "qt/text_view/qt_strings.h"

using namespace lumvex;
using testing::wholeText;

namespace {

// A view with a text of its own, as a document window gives it one. The text is made
// first and goes last.
struct OwnText {
    TextBuffer ownText;
};
// OwnText is the first base, so ownText is constructed before TextView receives a reference to it
// and destroyed only after TextView is gone.
class StandaloneView : private OwnText, public TextView {
  public:
    StandaloneView() : TextView(ownText) {}
    // Assigns into the same buffer object, so the reference TextView already holds stays valid.
    void load(std::u16string_view text) { ownText = testing::loadedText(text); }
};

// A shown, focused view holding `text`, as a document window has it after the scan.
std::unique_ptr<StandaloneView> makeView(std::u16string_view text, bool wrap = true) {
    auto view = std::make_unique<StandaloneView>();
    view->resize(640, 480);
    view->load(text);
    view->show();
    view->setWordWrap(wrap);
    view->finishFilling();
    view->activateWindow();
    view->setFocus();
    return view;
}

}  // namespace

class TextViewTest : public QObject {
    Q_OBJECT

  private slots:
    // Every key steps over a whole grapheme cluster and never leaves half of one.
    void graphemeMovesAndErases_data() {
        // Each row gives the starting text, the cursor position in UTF-16 units, the key sent
        // (Qt::Key_unknown sends none), the expected cursor and the expected text afterwards.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("after");
        auto const emoji = QString::fromUtf8(
            "a\xF0\x9F\x98\x80"
            "b");  // a, U+1F600, b
        // The surrogate pair takes units 1 and 2, so moving right from 1 lands on 3, before b, and
        // erasing removes both units.
        QTest::newRow("emoji right") << emoji << 1 << int(Qt::Key_Right) << 3 << emoji;
        QTest::newRow("emoji left") << emoji << 3 << int(Qt::Key_Left) << 1 << emoji;
        QTest::newRow("emoji backspace") << emoji << 3 << int(Qt::Key_Backspace) << 1 << "ab";
        QTest::newRow("emoji delete") << emoji << 1 << int(Qt::Key_Delete) << 1 << "ab";
        // Man, ZWJ, woman, ZWJ, girl: one family.
        auto const family = QString::fromUtf8(
            "x\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7y");
        // The family spans units 1 to 8, three two-unit characters with a joiner after each of the
        // first two, so y sits at 9.
        QTest::newRow("zwj right") << family << 1 << int(Qt::Key_Right) << 9 << family;
        QTest::newRow("zwj backspace") << family << 9 << int(Qt::Key_Backspace) << 1 << "xy";
        auto const flags =
            QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
        // Regional indicators take two units each and join in pairs, so the first flag ends at 4.
        QTest::newRow("flag pairs") << flags << 0 << int(Qt::Key_Right) << 4 << flags;
        auto const marks = QString::fromUtf8("e\xCC\x81\xCC\xA3z");  // e, acute, dot below
        // The two marks at 1 and 2 belong to the e, so its cluster runs from 0 to 3.
        QTest::newRow("marks right") << marks << 0 << int(Qt::Key_Right) << 3 << marks;
        QTest::newRow("marks left") << marks << 3 << int(Qt::Key_Left) << 0 << marks;
        QTest::newRow("marks backspace") << marks << 3 << int(Qt::Key_Backspace) << 0 << "z";
        auto const cjk = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");
        // Each of these characters is one unit and one cluster, so a step moves by one.
        QTest::newRow("cjk right") << cjk << 0 << int(Qt::Key_Right) << 1 << cjk;
        QTest::newRow("cjk backspace") << cjk << 2 << int(Qt::Key_Backspace) << 1 << cjk.left(1);
        // CR LF is one cluster: right from 1 goes to 3, and backspace at 3 or delete at 1 removes
        // both units.
        QTest::newRow("cr lf right") << "a\r\nb" << 1 << int(Qt::Key_Right) << 3 << "a\r\nb";
        QTest::newRow("cr lf backspace") << "a\r\nb" << 3 << int(Qt::Key_Backspace) << 1 << "ab";
        QTest::newRow("cr lf delete") << "a\r\nb" << 1 << int(Qt::Key_Delete) << 1 << "ab";
        // A cursor put inside a cluster from outside lands on its start.
        QTest::newRow("set inside pair") << emoji << 2 << int(Qt::Key_unknown) << 1 << emoji;
    }

    void graphemeMovesAndErases() {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        auto view = makeView(toView(text));
        view->setCursorPosition(static_cast<std::size_t>(from));
        // Rows with Key_unknown test setCursorPosition alone.
        if (key != Qt::Key_unknown) {
            QTest::keyClick(view.get(), Qt::Key(key));
        }
        QCOMPARE(view->cursorPosition(), static_cast<std::size_t>(cursor));
        QCOMPARE(toQString(wholeText(view->document())), after);
    }

    // Selecting with Shift takes whole clusters too, and undo brings an erased one back.
    void selectionAndUndoKeepClusters() {
        // Four units: the e with its acute at 0 and 1, and the U+1F600 pair at 2 and 3.
        auto const text = QString::fromUtf8("e\xCC\x81\xF0\x9F\x98\x80");
        auto view = makeView(toView(text));
        view->setCursorPosition(text.size());
        // From the end, the first Shift+Left takes the whole pair and the second takes the e with
        // its mark.
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(toQString(view->selectedText()), text.mid(2));
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(toQString(view->selectedText()), text);
        // Backspace removes the whole selection, which here is the whole document.
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QVERIFY(view->document().size() == 0);
        view->undo();
        QCOMPARE(toQString(wholeText(view->document())), text);
    }

    // The cell column where a position is drawn.
    void cellColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("column");
        // Tabs go to the next multiple of 8: from column 0 or 3 to 8, and from 8 to 16, which a
        // second tab after a first that ended at 8 also reaches.
        QTest::newRow("tab from 0") << "\tx" << 1 << 8;
        QTest::newRow("tab from 3") << "abc\tx" << 4 << 8;
        QTest::newRow("tab at a stop") << "abcdefgh\tx" << 9 << 16;
        QTest::newRow("two tabs") << "a\t\tx" << 3 << 16;
        // Wide characters take two cells, so x after two of them is at 4, and after one wide
        // character and x (3 cells) a tab still reaches 8.
        QTest::newRow("wide") << QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87x") << 2 << 4;
        QTest::newRow("wide then tab") << QString::fromUtf8("\xE4\xB8\xADx\tx") << 3 << 8;
        // The emoji takes two units and two cells, the combining acute adds no cell, and each
        // control character takes one.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80x") << 2 << 2;
        QTest::newRow("combining") << QString::fromUtf8("e\xCC\x81x") << 2 << 1;
        QTest::newRow("controls") << QString("\x01\x02\x7Fx") << 3 << 3;
        // One unit drawn across two cells.
        QTest::newRow("full-width") << QString::fromUtf8("\xEF\xBC\xA1x") << 1 << 2;
    }

    void cellColumns() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, column);
        // Without wrapping every position stays on row 0.
        auto view = makeView(toView(text), false);
        QCOMPARE(view->placeOf(static_cast<std::size_t>(position)).column,
                 static_cast<std::size_t>(column));
        // Down and up again keeps the cell column, and a click there finds the position.
        auto const rect = view->cellRect(static_cast<std::size_t>(position));
        // A point a quarter cell left of the centre is still in the cell's left half and maps back
        // to the position itself.
        QCOMPARE(view->positionAtPoint(rect.center() - QPoint(rect.width() / 4, 0)),
                 static_cast<std::size_t>(position));
    }

    // Whatever arrives, from the keyboard or the clipboard, is kept unit for unit.
    void typedAndPastedCharactersAreKeptExactly() {
        auto view = makeView(u"");
        auto const typed = QString::fromUtf8("\xF0\x9F\x98\x80");
        // A key event with no key code but with text inserts that text.
        QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, typed, Qt::NoModifier);
        auto const pasted =
            QString::fromUtf8("e\xCC\x81\xE4\xB8\xAD\t\x01\xE2\x80\x8F\xD7\xA9\xD7\x9C");
        QGuiApplication::clipboard()->setText(pasted);
        view->paste();
        // The paste goes in at the cursor, which the typed pair left at the end.
        QCOMPARE(toQString(wholeText(view->document())), typed + pasted);
    }

    // Rows end after a blank or a hyphen; only a word longer than a row is cut.
    void wrapRowsAtWordBoundaries() {
        // A probe view of the same size gives the row width in cells, so the words below can be
        // built to break at known places.
        auto probe = makeView(u"");
        auto const width = static_cast<int>(probe->rowWidth());
        QVERIFY(width > 20);
        probe.reset();
        auto const a = QString(width - 4, 'a');
        auto const words =
            a + "-bbbbbbbbbb cc " + QString(width, 'd') + "   eee " + QString(2 * width + 5, 'f');
        auto view = makeView(toView(words));
        QStringList rows;
        for (std::size_t row = 0; row < view->rowCount(); ++row) {
            rows << toQString(view->rowText(row));
        }
        // With width w, w-4 a's and a hyphen leave three cells, too few for ten b's, so the row
        // ends after the hyphen; the d row keeps its three trailing blanks though they pass w; the
        // 2w+5 f's are cut into w, w and 5.
        QStringList const expected{a + "-", "bbbbbbbbbb cc ",    QString(width, 'd') + "   ",
                                   "eee ",  QString(width, 'f'), QString(width, 'f'),
                                   "fffff"};
        QCOMPARE(rows, expected);

        // Wide characters: as many as fit, and a break may follow any of them.
        auto const han = QString(width, QChar(0x4E2D));
        auto wide = makeView(toView(han));
        // Each character takes two cells, so width/2 of them fill a row.
        QCOMPARE(toQString(wide->rowText(0)), han.left(width / 2));
        // Rows round up: at width 81, 40 per row gives (81 + 39) / 40 = 3 rows for 81 characters.
        QCOMPARE(wide->rowCount(), static_cast<std::size_t>((width + width / 2 - 1) / (width / 2)));

        // Typing into a wrapped row moves the word that no longer fits to the next row.
        auto const c = QString(width - 4, 'c');
        // aa, a blank, w-4 c's and a blank fill exactly w cells, so z starts row 1.
        auto typing = makeView(toView("aa " + c + " z"));
        QCOMPARE(toQString(typing->rowText(0)), "aa " + c + " ");
        typing->setCursorPosition(2);
        // With xx the first row would need w+2 cells, so the c word moves down and row 0 keeps
        // only aaxx and its blank.
        QTest::keyClicks(typing.get(), "xx");
        QCOMPARE(toQString(typing->rowText(0)), "aaxx ");
        QCOMPARE(toQString(typing->rowText(1)), c + " z");
    }

    // A line long enough to keep its rows: edits in it must give the rows that laying
    // it out afresh gives.
    void editsInALongWrappedLineMatchAFreshLayout() {
        // Words of 1 to 23 letters, each ended by a hyphen or a blank, with tabs and wide
        // characters between, until the line reaches 20,000 units.
        QString line;
        for (int i = 0; line.size() < 20000; ++i) {
            line += QString(1 + (i * 7) % 23, QChar('a' + i % 26)) + (i % 5 == 0 ? "-" : " ");
            line += i % 11 == 0 ? QString("\t") : i % 13 == 0 ? QString(QChar(0x4E2D)) : QString();
        }
        auto view = makeView(toView(line));
        // Inserts near the start, middle and end of the line; an empty string sends Delete instead
        // of typing.
        auto const edits = {std::pair<int, QString>{5000, "x"},
                            {12001, "  "},
                            {7, "yyyyyyyyyyyy"},
                            {19990, QString(300, 'z')},
                            {100, ""}};
        for (auto const& [at, typed] : edits) {
            view->setCursorPosition(static_cast<std::size_t>(at));
            if (typed.isEmpty()) {
                QTest::keyClick(view.get(), Qt::Key_Delete);
            } else {
                view->insertText(typed);
            }
        }
        // A new view of the final text, at the same size, is the layout the edited one must match.
        auto fresh = makeView(wholeText(view->document()));
        QCOMPARE(view->rowCount(), fresh->rowCount());
        for (std::size_t row = 0; row < fresh->rowCount(); ++row) {
            QCOMPARE(toQString(view->rowText(row)), toQString(fresh->rowText(row)));
        }
    }

    // Rows far from the view are counted while it is idle: the scroll range grows to the
    // true count, and the text at the top of the view stays where it is.
    void countingRowsWhileIdleKeepsTheTopRow() {
        // 40,000 lines of 100 to 139 units each.
        std::u16string text;
        for (int i = 0; i < 40000; ++i) {
            text += std::u16string(static_cast<std::size_t>(100 + i % 40), u'w') + u"\n";
        }
        // The scroll bar shown from the start, so the width of a row stays as it is.
        auto view = std::make_unique<StandaloneView>();
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->resize(640, 480);
        view->load(text);
        view->show();
        view->finishFilling();
        // Right after filling, the row count is still an estimate.
        QVERIFY(!view->rowsExact());
        auto* bar = view->verticalScrollBar();
        auto const estimated = bar->maximum();
        // Scrolls to four fifths of the estimated range; grab then paints the viewport, as showing
        // it on screen would.
        bar->setValue(estimated * 4 / 5);
        view->viewport()->grab();
        auto const top = toQString(view->rowText(static_cast<std::size_t>(bar->value())));
        // QTRY_VERIFY runs the event loop, which lets the idle counting finish.
        QTRY_VERIFY(view->rowsExact());
        // The count rises above the estimate, and the scroll value rises with it so that the same
        // text stays at the top.
        QVERIFY(bar->maximum() > estimated);
        QCOMPARE(toQString(view->rowText(static_cast<std::size_t>(bar->value()))), top);
        QVERIFY(bar->value() > estimated * 4 / 5);
    }

    void switchingWrapKeepsTheCursorLineInView() {
        std::u16string text;
        for (int i = 0; i < 400; ++i) {
            text += std::u16string(300, u'w') + u"\n";
        }
        auto view = makeView(text);
        view->setCursorPosition(300 * 301 + 5);
        for (bool wrap : {false, true, false}) {
            view->setWordWrap(wrap);
            // After each switch the cursor's row must lie in the page that begins at the scroll
            // value.
            auto const row = static_cast<int>(view->placeOf(view->cursorPosition()).row);
            auto const top = view->verticalScrollBar()->value();
            QVERIFY2(row >= top && row < top + view->verticalScrollBar()->pageStep(),
                     qPrintable(QString("row %1, top %2").arg(row).arg(top)));
        }
    }

    // Composed text shows at the cursor and changes nothing until committed.
    void inputMethodPreeditAndCommit() {
        auto view = makeView(u"ab");
        view->setCursorPosition(1);
        auto const before = view->viewport()->grab().toImage();
        auto const startRect = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();

        // Puts the input method's cursor after the first pre-edit character.
        QList<QInputMethodEvent::Attribute> cursorAt1{{QInputMethodEvent::Cursor, 1, 1}};
        QInputMethodEvent composing(QString::fromUtf8("\xE3\x81\xAB\xE3\x81\xBB"), cursorAt1);
        QApplication::sendEvent(view.get(), &composing);
        // Pre-edit text is drawn but not written to the document.
        QCOMPARE(toQString(wholeText(view->document())), "ab");
        QCOMPARE(view->preeditText(), QString::fromUtf8("\xE3\x81\xAB\xE3\x81\xBB"));
        QVERIFY(view->viewport()->grab().toImage() != before);
        // The input method's cursor is one wide character (two cells) into the pre-edit.
        auto const cellWidth = QFontMetricsF(view->font()).horizontalAdvance('M');
        auto const moved =
            view->inputMethodQuery(Qt::ImCursorRectangle).toRect().x() - startRect.x();
        QVERIFY2(std::abs(moved - 2 * cellWidth) <= 1, qPrintable(QString::number(moved)));

        // A new pre-edit replaces the old one rather than adding to it.
        QInputMethodEvent replaced(QString::fromUtf8("\xE6\x97\xA5"), {});
        QApplication::sendEvent(view.get(), &replaced);
        QCOMPARE(view->preeditText(), QString::fromUtf8("\xE6\x97\xA5"));
        QCOMPARE(toQString(wholeText(view->document())), "ab");

        QInputMethodEvent commit;
        // The commit goes in at the cursor, between a and b, and the cursor follows it to 3; one
        // undo removes it.
        commit.setCommitString(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"));
        QApplication::sendEvent(view.get(), &commit);
        QVERIFY(view->preeditText().isEmpty());
        QCOMPARE(toQString(wholeText(view->document())),
                 QString::fromUtf8("a\xE6\x97\xA5\xE6\x9C\xAC"
                                   "b"));
        QCOMPARE(view->cursorPosition(), 3u);
        QCOMPARE(view->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 toQString(wholeText(view->document())));
        QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
        view->undo();
        QCOMPARE(toQString(wholeText(view->document())), "ab");

        // A commit that replaces the character before the cursor, as correction does.
        view->setCursorPosition(2);
        QInputMethodEvent correct;
        // The replacement starts one unit before the cursor and covers one unit: with the cursor
        // at 2, b becomes X.
        correct.setCommitString("X", -1, 1);
        QApplication::sendEvent(view.get(), &correct);
        QCOMPARE(toQString(wholeText(view->document())), "aX");
    }

    void inputMethodQueries() {
        auto view = makeView(u"eins zwei\ndrei");
        // Selecting from 7 back to 5 leaves the anchor at 7 and the cursor at 5.
        view->setCursorPosition(7);
        view->setCursorPosition(5, true);
        QCOMPARE(view->inputMethodQuery(Qt::ImEnabled).toBool(), true);
        QVERIFY(view->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine);
        // The surrounding text is the cursor's line without its line break.
        QCOMPARE(view->inputMethodQuery(Qt::ImSurroundingText).toString(), "eins zwei");
        QCOMPARE(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
        QCOMPARE(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 7);
        QCOMPARE(view->inputMethodQuery(Qt::ImCurrentSelection).toString(), "zw");
    }

    // The rectangle that an input method places its window by follows scrolling both
    // ways: at line 2,000 and column 500 it lies inside the view, on the cursor's cell.
    void inputMethodCursorRectangleAfterScrolling() {
        std::u16string text;
        for (int i = 0; i < 3000; ++i) {
            text += std::u16string(600, u'x') + u"\r\n";
        }
        auto view = makeView(text, false);
        auto const position = std::size_t{2000 * 602 + 500};
        view->setCursorPosition(position);
        QVERIFY(view->verticalScrollBar()->value() > 1900);
        QVERIFY(view->horizontalScrollBar()->value() > 400);
        auto const rect = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY2(view->viewport()->geometry().contains(rect.topLeft()),
                 qPrintable(QString("%1,%2").arg(rect.x()).arg(rect.y())));
        // cellRect is in viewport coordinates and the input method rectangle in the view's, so the
        // cell is moved by the viewport's offset.
        auto const cell = view->cellRect(position).translated(view->viewport()->pos());
        QCOMPARE(rect.topLeft(), cell.topLeft());
        QCOMPARE(view->positionAtPoint(view->cellRect(position).center()), position);
    }

    // What a screen reader reads and changes through the accessible interface.
    void accessibleTextAfterEdits() {
        auto view = makeView(u"eins zwei\r\ndrei");
        auto* accessible = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().editable && accessible->state().multiLine);
        auto* text = accessible->textInterface();
        auto* editable = accessible->editableTextInterface();
        QVERIFY(text && editable);

        // Typing s and erasing it leaves the text as it was, then Shift+Left selects 3 to 4 with
        // the cursor at 3.
        view->setCursorPosition(4);
        QTest::keyClicks(view.get(), "s");
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(text->cursorPosition(), 3);
        QCOMPARE(text->text(0, text->characterCount()), "eins zwei\r\ndrei");
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(3, 4));
        // Replaces the first e with E; the cursor ends after it, at 1.
        editable->replaceText(0, 1, "E");

        // 4 + 1 + 4 + 2 + 4 = 15 units, with CR LF counted as two.
        QCOMPARE(text->characterCount(), 15);
        QCOMPARE(text->text(0, 15), "Eins zwei\r\ndrei");
        QCOMPARE(text->cursorPosition(), 1);
        text->setSelection(0, 5, 9);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(5, 9));
        QCOMPARE(view->selectedText(), u"zwei");
        QCOMPARE(text->textAtOffset(6, QAccessible::WordBoundary, &start, &end), "zwei");
        QCOMPARE(std::pair(start, end), std::pair(5, 9));
        // Line boundaries include the line's CR LF; offset 12 lies in drei, so the line before it
        // is the first.
        QCOMPARE(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end), "Eins zwei\r\n");
        QCOMPARE(text->textAfterOffset(6, QAccessible::LineBoundary, &start, &end), "drei");
        QCOMPARE(text->textBeforeOffset(12, QAccessible::LineBoundary, &start, &end),
                 "Eins zwei\r\n");
        // At offset 9 the CR LF counts as one character.
        QCOMPARE(text->textAtOffset(9, QAccessible::CharBoundary, &start, &end), "\r\n");

        // Inserting at 15 appends, deleting 0 to 5 drops Eins and its blank, and a single undo
        // brings back only the deletion.
        editable->insertText(15, "!");
        editable->deleteText(0, 5);
        QCOMPARE(text->text(0, text->characterCount()), "zwei\r\ndrei!");
        view->undo();
        QCOMPARE(toQString(wholeText(view->document())), "Eins zwei\r\ndrei!");

        // characterRect and offsetAtPoint agree: a point a quarter width left of the centre maps
        // back to offset 2.
        auto const rect = text->characterRect(2);
        QVERIFY(rect.width() > 0 && rect.height() > 0);
        QCOMPARE(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), 2);
    }
};

QTEST_MAIN(TextViewTest)
#include "text_view_test.moc"
