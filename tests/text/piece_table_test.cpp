/*
 * Checks the piece table against a plain vector of pieces that gets the same edits. `storeOf`
 * fills a fixed `TextStore` with a string, and `pieceOf` makes a piece into it whose line-break
 * count comes from `countBreaks`. `PieceTableModel` applies each replacement to both the table and
 * its vector. It then compares totals, walk order, `findUnit` and `findBreak` with prefix sums
 * over the vector. The tests cover break counting, random replacements of many sizes, and growing
 * the last piece.
 */
#include "text/piece_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lumvex {
namespace {

// A fixed store holding `text`, for pieces to point into.
std::unique_ptr<TextStore> storeOf(std::u16string_view text) {
    // The store is sized to the text: the units are copied into its room first, and only `extend`
    // makes them part of the store.
    auto store = std::make_unique<TextStore>(text.size());
    auto room = store->room(text.size());
    std::copy(text.begin(), text.end(), room.begin());
    store->extend(text.size());
    return store;
}

Piece pieceOf(const TextStore& store, std::size_t offset, std::size_t length) {
    // The break count starts at zero and is filled in from the piece's own units, so no case
    // counts its breaks by hand.
    Piece piece{&store, offset, length, 0};
    piece.breaks = countBreaks(piece);
    return piece;
}

TEST(PieceTable, CountBreaksTakesCrLfAsOneAndACrAtThePieceEndAsOne) {
    struct Case {
        const char16_t* text;
        std::size_t breaks;
    };
    // For example, "\r\r\n\n" gives 3: a lone CR, then a CR LF pair, then an LF.
    const Case cases[] = {
        {u"", 0},         {u"abc", 0},  {u"a\nb", 1},     {u"a\r\nb", 1},
        {u"a\rb", 1},     {u"a\r", 1},  {u"a\n", 1},      {u"\r\n", 1},
        {u"\r\r\n\n", 3}, {u"\n\r", 2}, {u"x\r\ny\r", 2}, {u"\n\n\n", 3},
    };
    for (auto const& c : cases) {
        std::u16string_view const text(c.text);
        auto const store = storeOf(text);
        EXPECT_EQ(countBreaks(pieceOf(*store, 0, text.size())), c.breaks)
            << std::string(text.begin(), text.end());
    }
    // Cut between CR and LF, the CR ends its piece's line and the LF the next one's.
    auto const store = storeOf(u"a\r\nb");
    // Split at unit 2, "a\r" counts its trailing CR and "\nb" counts its LF, so the split pair
    // gives two breaks where the whole gave one.
    EXPECT_EQ(countBreaks(pieceOf(*store, 0, 2)), 1u);
    EXPECT_EQ(countBreaks(pieceOf(*store, 2, 2)), 1u);
}

// The pieces as a plain vector, and checks that the table finds what a walk over it finds.
class PieceTableModel {
  public:
    explicit PieceTableModel(const TextStore& store) : store(store) {}

    void replace(PieceTable& table, std::size_t first, std::size_t last,
                 const std::vector<Piece>& fresh) {
        // Both places are found by walking the table before it changes, and the vector then takes
        // the same half-open range [first, last).
        table.replace(placeOf(table, first), placeOf(table, last), fresh);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(first),
                     pieces.begin() + static_cast<std::ptrdiff_t>(last));
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(),
                      fresh.end());
    }

    // The place of the `index`-th piece, reached by walking from the start.
    static PieceTable::Place placeOf(const PieceTable& table, std::size_t index) {
        // An `index` equal to the piece count walks past the last piece to the end place, which is
        // how `replace` reaches `last`.
        auto place = table.begin();
        for (std::size_t i = 0; i < index; ++i) {
            table.next(place);
        }
        return place;
    }

    void expectSame(const PieceTable& table, int step) const {
        std::size_t length = 0;
        std::size_t breaks = 0;
        std::vector<std::size_t> starts;
        std::vector<std::size_t> breaksBefore;
        // These are prefix sums: with piece lengths 3 and 5 and break counts 1 and 0, `starts` is
        // {0, 3} and `breaksBefore` is {0, 1}.
        for (auto const& piece : pieces) {
            starts.push_back(length);
            breaksBefore.push_back(breaks);
            length += piece.length;
            breaks += piece.breaks;
        }
        ASSERT_EQ(table.length(), length) << "step " << step;
        ASSERT_EQ(table.breaks(), breaks) << "step " << step;
        ASSERT_EQ(table.pieceCount(), pieces.size()) << "step " << step;

        // Walking visits the pieces in order and ends at `end()`.
        auto place = table.begin();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            ASSERT_FALSE(table.atEnd(place)) << "step " << step << ", piece " << i;
            expectPiece(table, place, i, starts, breaksBefore, step);
            table.next(place);
        }
        ASSERT_TRUE(table.atEnd(place)) << "step " << step;
        // `end()` and `back()` are only checked when there is a piece to point at.
        if (!pieces.empty()) {
            auto const end = table.end();
            EXPECT_EQ(end.start, length) << "step " << step;
            EXPECT_EQ(end.breaksBefore, breaks) << "step " << step;
            EXPECT_EQ(table.back().offset, pieces.back().offset) << "step " << step;
        }

        for (std::size_t position = 0; position < length; ++position) {
            // `upper_bound` finds the first start past `position`, and the piece before it holds
            // the unit. With starts {0, 3}, position 3 gives index 2, minus 1, so piece 1.
            auto const i = static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.end(), position) - starts.begin() - 1);
            expectPiece(table, table.findUnit(position), i, starts, breaksBefore, step);
            // A failed ASSERT inside `expectPiece` only leaves that helper, so the loop stops here
            // to avoid a flood of follow-on failures.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        for (std::size_t n = 1; n <= breaks; ++n) {
            // The first piece whose line ends reach the n-th.
            std::size_t i = 0;
            // Pieces with no breaks are skipped, so the expected piece is the one that holds the
            // n-th break itself.
            while (breaksBefore[i] + pieces[i].breaks < n) {
                ++i;
            }
            expectPiece(table, table.findBreak(n), i, starts, breaksBefore, step);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }

    std::vector<Piece> pieces;

  private:
    void expectPiece(const PieceTable& table, const PieceTable::Place& place, std::size_t i,
                     const std::vector<std::size_t>& starts,
                     const std::vector<std::size_t>& breaksBefore, int step) const {
        ASSERT_EQ(place.start, starts[i]) << "step " << step << ", piece " << i;
        ASSERT_EQ(place.breaksBefore, breaksBefore[i]) << "step " << step << ", piece " << i;
        auto const& piece = table.at(place);
        ASSERT_EQ(piece.offset, pieces[i].offset) << "step " << step << ", piece " << i;
        ASSERT_EQ(piece.length, pieces[i].length) << "step " << step << ", piece " << i;
        ASSERT_EQ(piece.store, &store);
    }

    const TextStore& store;
};

// Random replacements small and large, so that edits stay within a leaf, split one,
// and span several, against a plain vector of pieces.
TEST(PieceTable, RandomReplacementsFindUnitsAndLineEndsAsAWalkDoes) {
    std::u16string text;
    std::mt19937 random(11);
    for (int i = 0; i < 4000; ++i) {
        text += random() % 4 == 0 ? u'\n' : u'a';
    }
    auto const store = storeOf(text);
    auto const randomPiece = [&] {
        // The offset is at most size − 9 and the length is 1 to 7, so every piece stays inside the
        // store and is never empty.
        auto const offset = random() % (text.size() - 8);
        return pieceOf(*store, offset, 1 + random() % 7);
    };
    PieceTable table;
    PieceTableModel model(*store);
    model.expectSame(table, -1);
    for (int step = 0; step < 300; ++step) {
        auto const count = model.pieces.size();
        // `first` ranges over 0..count and `span` is capped at `count − first`, so the range is
        // valid even on an empty table.
        auto const first = count == 0 ? 0 : random() % (count + 1);
        // Mostly a few pieces, at times most of the table.
        auto const span = random() % 8 == 0 ? random() % (count - first + 1)
                                            : std::min<std::size_t>(random() % 3, count - first);
        // About one step in ten inserts 150 to 349 pieces, enough to fill and split leaves. Other
        // steps insert 0 to 3.
        std::vector<Piece> fresh(random() % 10 == 0 ? 150 + random() % 200 : random() % 4);
        for (auto& piece : fresh) {
            piece = randomPiece();
        }
        model.replace(table, first, first + span, fresh);
        model.expectSame(table, step);
        if (HasFatalFailure()) {
            return;
        }
    }
    // Everything taken out: an empty table again.
    model.replace(table, 0, model.pieces.size(), {});
    model.expectSame(table, 1000);
}

TEST(PieceTable, GrowingTheLastPieceKeepsTheTotalsAndFindsTheNewLines) {
    auto const store = storeOf(u"ab\ncd\nef\ngh");
    PieceTable table;
    std::vector<Piece> const start{pieceOf(*store, 0, 2), pieceOf(*store, 2, 2)};
    table.replace(table.begin(), table.end(), start);
    ASSERT_EQ(table.breaks(), 1u);
    // The last piece keeps offset 2 but grows from "\nc" to 9 units. The length becomes 2 + 9 =
    // 11, and the breaks go from 1 to 3, all in that piece.
    table.growLast(pieceOf(*store, 2, 9));  // "\ncd\nef\ngh"
    EXPECT_EQ(table.length(), 11u);
    EXPECT_EQ(table.breaks(), 3u);
    EXPECT_EQ(table.pieceCount(), 2u);
    // The third break lies in the grown piece, which starts at unit 2 with no breaks before it;
    // unit 10 falls in that same piece.
    auto const third = table.findBreak(3);
    EXPECT_EQ(third.start, 2u);
    EXPECT_EQ(third.breaksBefore, 0u);
    EXPECT_EQ(table.findUnit(10).start, 2u);
}

}  // namespace
}  // namespace lumvex
