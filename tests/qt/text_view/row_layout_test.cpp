#include "qt/text_view/row_layout.h"

#include <QtTest>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "loaded_text.h"
#include "text/text_builder.h"

using namespace lumvex;
using testing::loadedText;

namespace {

// Lines of every kind the layout treats apart, in a text of several blocks: short ones,
// wrapped ones with blanks, hyphens, tabs and wide characters, empty ones, CR LF, lone CR
// and LF, and one line long enough to be laid out a piece at a time.
std::u16string mixedText(std::size_t lines, std::size_t longLineAt) {
    std::mt19937 random(7);
    std::u16string text;
    char16_t const* breaks[] = {u"\r\n", u"\n", u"\r"};
    for (std::size_t line = 0; line < lines; ++line) {
        auto const kind = random() % 10;
        std::size_t const length = line == longLineAt ? 150000
                                   : kind < 5         ? random() % 30
                                   : kind < 9         ? 30 + random() % 200
                                                      : 0;
        for (std::size_t i = 0; i < length; ++i) {
            auto const pick = random() % 40;
            text += pick == 0   ? u'\t'
                    : pick == 1 ? u'\u4E2D'
                    : pick == 2 ? u'-'
                    : pick < 9  ? u' '
                                : static_cast<char16_t>(u'a' + random() % 26);
        }
        text += breaks[random() % 3];
    }
    return text;
}

void measureAll(RowLayout& layout) {
    while (!layout.measureSome(std::chrono::seconds(10))) {
    }
}

// Every row of `layout`, measured to the end, equals the rows of a fresh layout.
void compareWithFresh(RowLayout& layout, const TextBuffer& buffer, std::size_t columns) {
    RowLayout fresh(buffer);
    fresh.setWrap(layout.wraps(), columns);
    fresh.rebuild();
    measureAll(fresh);
    measureAll(layout);
    QCOMPARE(layout.rowCount(), fresh.rowCount());
    // Edits never narrow the widest line: it may only stay above the truth.
    QVERIFY(layout.widestLine() >= fresh.widestLine());
    for (std::size_t row = 0; row < fresh.rowCount(); ++row) {
        auto const a = layout.row(row);
        auto const b = fresh.row(row);
        if (a.start != b.start || a.end != b.end) {
            QFAIL(qPrintable(QString("row %1: %2-%3, fresh %4-%5")
                                 .arg(row)
                                 .arg(a.start)
                                 .arg(a.end)
                                 .arg(b.start)
                                 .arg(b.end)));
        }
    }
}

// Asked in scattered order, a layout that measures as it goes names the same rows and
// columns as one that measured everything first, though its row numbers may differ.
void compareAnswers(const RowLayout& lazy, const RowLayout& measured, std::size_t size,
                    unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 300; ++i) {
        auto const position = random() % (size + 1);
        auto const place = lazy.placeOf(position);
        auto const truth = measured.placeOf(position);
        QCOMPARE(place.column, truth.column);
        auto const row = lazy.row(place.row);
        auto const trueRow = measured.row(truth.row);
        QCOMPARE(row.start, trueRow.start);
        QCOMPARE(row.end, trueRow.end);
        QCOMPARE(row.line, trueRow.line);
        auto const column = random() % 90;
        QCOMPARE(lazy.positionAt(place.row, column), measured.positionAt(truth.row, column));
    }
}

}  // namespace

class RowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void unmeasuredBlocksAnswerAsMeasuredOnes_data() {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("columns");
        QTest::newRow("wrapped at 40") << true << 40;
        QTest::newRow("wrapped at 7") << true << 7;
        QTest::newRow("not wrapped") << false << 40;
    }
    void unmeasuredBlocksAnswerAsMeasuredOnes() {
        QFETCH(bool, wrap);
        QFETCH(int, columns);
        auto const buffer = loadedText(mixedText(9000, 6000));
        RowLayout measured(buffer);
        measured.setWrap(wrap, static_cast<std::size_t>(columns));
        measured.rebuild();
        measureAll(measured);
        RowLayout lazy(buffer);
        lazy.setWrap(wrap, static_cast<std::size_t>(columns));
        lazy.rebuild();
        QVERIFY(!lazy.complete());
        compareAnswers(lazy, measured, buffer.size(), 1);
        // The last row, asked for first, is the text's end.
        RowLayout fromTheEnd(buffer);
        fromTheEnd.setWrap(wrap, static_cast<std::size_t>(columns));
        fromTheEnd.rebuild();
        auto const last = fromTheEnd.placeOf(buffer.size());
        QCOMPARE(fromTheEnd.row(last.row).end, buffer.size());
        QCOMPARE(fromTheEnd.row(fromTheEnd.rowCount() - 1).end, buffer.size());
        measureAll(lazy);
        QCOMPARE(lazy.widestLine(), measured.widestLine());
        compareWithFresh(lazy, buffer, static_cast<std::size_t>(columns));
    }

    // Text kept as Windows-1252 bytes is laid out as the same text kept as UTF-16: tabs,
    // CR and LF in every combination, the characters of 0x80-0x9F and the bytes the code
    // page leaves out, and a line long enough to be laid out a piece at a time.
    void bytesAreLaidOutAsTheirCharacters_data() {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("columns");
        QTest::newRow("wrapped at 13") << true << 13;
        QTest::newRow("not wrapped") << false << 40;
    }
    void bytesAreLaidOutAsTheirCharacters() {
        QFETCH(bool, wrap);
        QFETCH(int, columns);
        std::mt19937 random(3);
        const std::uint8_t alphabet[] = {'a',  ' ',  '-',  '\t', '\r', '\n',
                                         0x80, 0x81, 0x85, 0x9D, 0xA0, 0xE4};
        std::vector<std::uint8_t> bytes(300000);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = alphabet[random() % std::size(alphabet)];
            if (i >= 100000 && i < 250000 && (bytes[i] == '\r' || bytes[i] == '\n')) {
                bytes[i] = 'b';  // one long line
            }
        }
        std::u16string text;
        for (auto const byte : bytes) {
            text += windows1252Table()[byte];
        }
        TextBuilder builder;
        builder.append(u"x");  // a UTF-16 piece before the bytes, as in the window
        builder.appendBytes(bytes);
        auto const kept = std::move(builder).finish();
        auto const wide = loadedText(u"x" + text);
        RowLayout fromBytes(kept);
        RowLayout fromUnits(wide);
        for (auto* layout : {&fromBytes, &fromUnits}) {
            layout->setWrap(wrap, static_cast<std::size_t>(columns));
            layout->rebuild();
            measureAll(*layout);
        }
        QCOMPARE(fromBytes.rowCount(), fromUnits.rowCount());
        QCOMPARE(fromBytes.widestLine(), fromUnits.widestLine());
        for (std::size_t row = 0; row < fromUnits.rowCount(); ++row) {
            QCOMPARE(fromBytes.row(row).start, fromUnits.row(row).start);
            QCOMPARE(fromBytes.row(row).end, fromUnits.row(row).end);
        }
    }

    // While the rows before it are counted, a row that the view shows first keeps its
    // text: its number moves with the counts.
    void anchorKeepsItsTextWhileEarlierRowsAreCounted() {
        std::u16string text;
        for (int line = 0; line < 40000; ++line) {
            text += std::u16string(static_cast<std::size_t>(100 + line % 40), u'w') + u"\n";
        }
        auto const buffer = loadedText(text);
        RowLayout layout(buffer);
        layout.setWrap(true, 78);
        layout.rebuild();
        auto const top = layout.rowCount() * 4 / 5;
        layout.setAnchor(top);
        auto const shown = layout.row(top);
        auto const position = shown.start;
        auto const estimated = layout.rowCount();
        measureAll(layout);
        QVERIFY(layout.rowCount() != estimated);  // else this shows nothing
        QVERIFY(layout.anchor() != top);
        QCOMPARE(layout.row(layout.anchor()).start, shown.start);
        QCOMPARE(layout.placeOf(position).row, layout.anchor());
    }

    // Edits within blocks, across their edges, making lines meet and splitting them, in
    // the laid-out and the not yet laid-out part of a long line, and pasting more lines
    // than a block holds: afterwards the rows are those of a fresh layout.
    void editsGiveTheRowsOfAFreshLayout_data() {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("wrapped") << true;
        QTest::newRow("not wrapped") << false;
    }
    void editsGiveTheRowsOfAFreshLayout() {
        QFETCH(bool, wrap);
        std::size_t const columns = 40;
        auto buffer = loadedText(mixedText(9000, 6000));
        RowLayout layout(buffer);
        layout.setWrap(wrap, columns);
        layout.rebuild();
        std::u16string manyLines;
        for (int i = 0; i < 5000; ++i) {
            manyLines += u"eine Zeile, die umbricht, weil sie lang genug ist\r\n";
        }
        auto const longLine = buffer.lineStart(6000);
        struct Edit {
            std::size_t position;
            std::size_t count;
            std::u16string with;
        };
        std::mt19937 random(3);
        std::vector<Edit> edits{
            {buffer.lineStart(2048) - 1, 1, u""},            // joins two lines at a block edge
            {buffer.lineStart(3000) - 1, 0, u"\n"},          // a break where lines met
            {buffer.lineStart(1000), 600000 / 4, u"x y\r"},  // across several blocks
            {longLine + 10, 0, u"abc def "},                 // in the laid-out part
            {longLine + 140000, 3, u"\u4E2D\t "},            // in the part not laid out yet
            {longLine + 149990, 0, u"\r\n"},                 // splits the long line
            {100, 0, manyLines},                             // more lines than a block holds
            {buffer.size() > 10 ? buffer.size() - 10 : 0, 10, u"Ende"},
        };
        for (int i = 0; i < 40; ++i) {  // and typing anywhere
            edits.push_back({0, 0, i % 3 == 0 ? u"\n" : u"q "});
        }
        for (auto& edit : edits) {
            if (edit.position == 0 && edit.count == 0 && edit.with.size() <= 2) {
                edit.position = random() % buffer.size();
            }
            edit.position = std::min(edit.position, buffer.size());
            edit.count = std::min(edit.count, buffer.size() - edit.position);
            QVERIFY(buffer.replace(edit.position, edit.count, edit.with).ok());
            layout.afterEdit(edit.position, edit.with.size());
            // Rows are asked for near the edit, as the view does for its cursor.
            auto const place = layout.placeOf(edit.position + edit.with.size());
            QVERIFY(layout.row(place.row).start <= edit.position + edit.with.size());
        }
        RowLayout measured(buffer);
        measured.setWrap(wrap, columns);
        measured.rebuild();
        measureAll(measured);
        compareAnswers(layout, measured, buffer.size(), 2);
        compareWithFresh(layout, buffer, columns);
    }
};

QTEST_APPLESS_MAIN(RowLayoutTest)
#include "row_layout_test.moc"
