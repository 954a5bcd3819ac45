#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "text/text_store.h"

namespace lumvex {

// A stretch of a document's text: `length` units of `store` from `offset` on.
struct Piece {
    const TextStore* store = nullptr;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t breaks = 0;  // its line ends, as `countBreaks` finds them

    TextStretch stretch() const { return store->stretch(offset, length); }
    char16_t first() const { return store->at(offset); }
    char16_t last() const { return store->at(offset + length - 1); }
    Piece slice(std::size_t from, std::size_t count) const {
        return {store, offset + from, count, 0};
    }
};

// The line ends in a piece: each LF, and each CR that no LF follows within the piece. A
// document never splits CR LF between two pieces, so a CR at a piece's end ends a line.
std::size_t countBreaks(const Piece& piece);

// A document's pieces in order, in leaves of a few dozen, with running totals of length
// and line ends per leaf in Fenwick trees. Finding the piece that holds a place or a line
// and changing a few pieces cost the logarithm of the number of leaves: a keystroke costs
// the same in a document of a gigabyte as in a small one.
class PieceTable {
  public:
    // Where a piece is, with the units and line ends before it.
    struct Place {
        std::size_t leaf = 0;
        std::size_t index = 0;
        std::size_t start = 0;
        std::size_t breaksBefore = 0;
    };

    std::size_t length() const { return totalLength; }
    std::size_t breaks() const { return totalBreaks; }
    std::size_t pieceCount() const { return totalPieces; }

    Place begin() const { return {}; }
    // Past the last piece.
    Place end() const;
    bool atEnd(const Place& place) const;
    const Piece& at(const Place& place) const { return leaves[place.leaf].pieces[place.index]; }
    void next(Place& place) const;
    // The last piece; the table must not be empty.
    const Piece& back() const { return leaves.back().pieces.back(); }
    static bool same(const Place& a, const Place& b) {
        return a.leaf == b.leaf && a.index == b.index;
    }

    // The piece holding unit `position`, which must be below `length()`.
    Place findUnit(std::size_t position) const;
    // The piece holding the `n`-th line end, counted from 1; `n` at most `breaks()`.
    Place findBreak(std::size_t n) const;

    // Puts `fresh` in place of the pieces from `first` up to `last`, which it leaves
    // out. Throws `std::bad_alloc` with the table as it was.
    void replace(const Place& first, const Place& last, std::span<const Piece> fresh);
    // The last piece grown to `piece`, which starts where it did: appends that come
    // while the scan fills the document.
    void growLast(const Piece& piece);

  private:
    void rebuildSums();
    void addToSums(std::size_t leaf, std::ptrdiff_t length, std::ptrdiff_t breakCount);
    std::size_t lengthBefore(std::size_t leaf) const;
    std::size_t breaksBeforeLeaf(std::size_t leaf) const;

    struct Leaf {
        std::vector<Piece> pieces;
        std::size_t length = 0;
        std::size_t breaks = 0;
    };

    std::vector<Leaf> leaves;
    // Fenwick trees over the leaves, stored from index 0 for tree index 1.
    std::vector<std::size_t> lengthSums;
    std::vector<std::size_t> breakSums;
    std::size_t totalLength = 0;
    std::size_t totalBreaks = 0;
    std::size_t totalPieces = 0;
};

}  // namespace lumvex
