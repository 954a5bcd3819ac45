/*
 * Keeps a document's pieces in leaves of at most 128 and answers place and line lookups through
 * two Fenwick trees of per-leaf sums. `findUnit` and `findBreak` descend a tree to a leaf, then
 * walk its pieces to build a `Place` that `at` and `next` read on from. `replace` edits one leaf
 * in place when it can; otherwise it re-cuts the affected leaves into runs of 64 and rebuilds both
 * trees. Each change keeps leaf totals, trees and table totals in step.
 */
#include "text/piece_table.h"

#include <algorithm>
#include <bit>

namespace lumvex {
namespace {

// Leaves are cut to this many pieces and split when an edit makes one larger than twice
// that: small enough to search and shift in a moment, large enough to keep the trees short.
constexpr std::size_t kLeafPieces = 64;

}  // namespace

std::size_t countBreaks(const Piece& piece) {
    // An empty piece has no last unit, and `last()` would read before `offset`.
    if (piece.length == 0) {
        return 0;
    }
    auto const last = piece.last();
    return piece.store->startsBetween(piece.offset, piece.offset + piece.length) +
           (last == u'\n' || last == u'\r' ? 1 : 0);
}

PieceTable::Place PieceTable::end() const {
    if (leaves.empty()) {
        return {};
    }
    // Index one past the last leaf's pieces, with the table's totals: the place `next` reaches
    // after the last piece.
    return {leaves.size() - 1, leaves.back().pieces.size(), totalLength, totalBreaks};
}

bool PieceTable::atEnd(const Place& place) const {
    return leaves.empty() ||
           (place.leaf + 1 >= leaves.size() && place.index >= leaves.back().pieces.size());
}

void PieceTable::next(Place& place) const {
    auto const& piece = at(place);
    place.start += piece.length;
    place.breaksBefore += piece.breaks;
    if (++place.index == leaves[place.leaf].pieces.size() && place.leaf + 1 < leaves.size()) {
        ++place.leaf;
        place.index = 0;
    }
}

std::size_t PieceTable::lengthBefore(std::size_t leaf) const {
    std::size_t sum = 0;
    // Fenwick prefix sum over the leaves below `leaf`, where clearing the lowest set bit jumps to
    // the next block. For leaf 6 it adds node 6 (leaves 4 and 5), then node 4 (leaves 0 to 3).
    for (auto i = leaf; i > 0; i &= i - 1) {
        sum += lengthSums[i - 1];
    }
    return sum;
}

std::size_t PieceTable::breaksBeforeLeaf(std::size_t leaf) const {
    std::size_t sum = 0;
    for (auto i = leaf; i > 0; i &= i - 1) {
        sum += breakSums[i - 1];
    }
    return sum;
}

void PieceTable::addToSums(std::size_t leaf, std::ptrdiff_t length, std::ptrdiff_t breakCount) {
    // Climbs from tree index `leaf + 1` by adding the lowest set bit, which `~i + 1` isolates. A
    // negative change cast to size_t wraps, so the addition subtracts.
    for (auto i = leaf + 1; i <= leaves.size(); i += i & (~i + 1)) {
        lengthSums[i - 1] += static_cast<std::size_t>(length);
        breakSums[i - 1] += static_cast<std::size_t>(breakCount);
    }
}

// Within the capacity reserved before: cannot fail.
void PieceTable::rebuildSums() {
    auto const count = leaves.size();
    lengthSums.resize(count);
    breakSums.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        lengthSums[i] = leaves[i].length;
        breakSums[i] = leaves[i].breaks;
    }
    // One-pass build in which each node passes its block sum to parent `i` plus its lowest bit.
    // With five leaves, node 1 feeds node 2, nodes 2 and 3 feed node 4, and nodes 4 and 5 have no
    // parent in range.
    for (std::size_t i = 1; i <= count; ++i) {
        auto const parent = i + (i & (~i + 1));
        if (parent <= count) {
            lengthSums[parent - 1] += lengthSums[i - 1];
            breakSums[parent - 1] += breakSums[i - 1];
        }
    }
}

PieceTable::Place PieceTable::findUnit(std::size_t position) const {
    std::size_t leaf = 0;
    auto rest = position;
    // Takes each block whose units all lie before `position`, so a position on a leaf boundary
    // belongs to the next leaf. With leaves of 10 and 5 units and position 10, node 1 is taken and
    // the search ends in leaf 1 with `rest` 0.
    for (auto step = std::bit_floor(leaves.size()); step > 0; step >>= 1) {
        if (leaf + step <= leaves.size() && lengthSums[leaf + step - 1] <= rest) {
            leaf += step;
            rest -= lengthSums[leaf - 1];
        }
    }
    Place place{leaf, 0, position - rest, breaksBeforeLeaf(leaf)};
    for (auto const& piece : leaves[leaf].pieces) {
        if (rest < piece.length) {
            break;
        }
        rest -= piece.length;
        place.start += piece.length;
        place.breaksBefore += piece.breaks;
        ++place.index;
    }
    return place;
}

PieceTable::Place PieceTable::findBreak(std::size_t n) const {
    std::size_t leaf = 0;
    auto rest = n;
    for (auto step = std::bit_floor(leaves.size()); step > 0; step >>= 1) {
        // Uses `<`, so a block is taken only when the `n`-th line end lies past it. With leaves of
        // 3 and 2 ends, n 3 stays in leaf 0, and n 4 moves to leaf 1 with `rest` 1.
        if (leaf + step <= leaves.size() && breakSums[leaf + step - 1] < rest) {
            leaf += step;
            rest -= breakSums[leaf - 1];
        }
    }
    Place place{leaf, 0, lengthBefore(leaf), n - rest};
    for (auto const& piece : leaves[leaf].pieces) {
        // Stops at the first piece whose line ends reach the remaining count, so that piece holds
        // the line end itself.
        if (rest <= piece.breaks) {
            break;
        }
        rest -= piece.breaks;
        place.start += piece.length;
        place.breaksBefore += piece.breaks;
        ++place.index;
    }
    return place;
}

void PieceTable::replace(const Place& first, const Place& lastGiven, std::span<const Piece> fresh) {
    auto last = lastGiven;
    // An exclusive end at the start of a later leaf is moved to the end of the leaf before. That
    // later leaf is then not re-cut, and the edit can still take the one-leaf path.
    if (!leaves.empty() && last.index == 0 && last.leaf > first.leaf) {
        --last.leaf;
        last.index = leaves[last.leaf].pieces.size();
    }
    std::size_t freshLength = 0;
    std::size_t freshBreaks = 0;
    for (auto const& piece : fresh) {
        freshLength += piece.length;
        freshBreaks += piece.breaks;
    }

    // Most edits stay within one leaf: shift a few pieces and update the sums.
    if (!leaves.empty() && first.leaf == last.leaf) {
        auto& leaf = leaves[first.leaf];
        auto const removed = last.index - first.index;
        auto const size = leaf.pieces.size() - removed + fresh.size();
        // A leaf that would be empty or exceed 128 pieces goes to the re-cut below, which drops or
        // splits it.
        if (size > 0 && size <= 2 * kLeafPieces) {
            // Only this reserve can allocate, so a `std::bad_alloc` comes before any change;
            // erasing and inserting pieces within capacity cannot throw.
            leaf.pieces.reserve(size);
            std::size_t goneLength = 0;
            std::size_t goneBreaks = 0;
            for (auto i = first.index; i < last.index; ++i) {
                goneLength += leaf.pieces[i].length;
                goneBreaks += leaf.pieces[i].breaks;
            }
            auto const at = leaf.pieces.begin() + static_cast<std::ptrdiff_t>(first.index);
            leaf.pieces.insert(leaf.pieces.erase(at, at + static_cast<std::ptrdiff_t>(removed)),
                               fresh.begin(), fresh.end());
            // Unsigned differences wrap when the text shrinks; the round trip through signed keeps
            // the modular sums right.
            auto const lengthChange = static_cast<std::ptrdiff_t>(freshLength - goneLength);
            auto const breakChange = static_cast<std::ptrdiff_t>(freshBreaks - goneBreaks);
            leaf.length += static_cast<std::size_t>(lengthChange);
            leaf.breaks += static_cast<std::size_t>(breakChange);
            addToSums(first.leaf, lengthChange, breakChange);
            totalLength += static_cast<std::size_t>(lengthChange);
            totalBreaks += static_cast<std::size_t>(breakChange);
            totalPieces += fresh.size() - removed;
            return;
        }
    }

    // Otherwise the leaves from `first` to `last` are cut anew from what they keep and
    // `fresh`. Everything is made first, so a failure leaves the table as it was.
    auto const from = first.leaf;
    // On an empty table `to` is 0, so no leaf is removed and only `fresh` is gathered.
    auto const to = leaves.empty() ? 0 : last.leaf + 1;
    std::vector<Piece> gathered;
    if (from < to) {
        // What the first leaf keeps before `first.index`, then `fresh`, then what the last leaf
        // keeps from `last.index`; the leaves between them are dropped whole.
        gathered.reserve(first.index + fresh.size() + leaves[last.leaf].pieces.size() - last.index);
        auto const& head = leaves[from].pieces;
        gathered.insert(gathered.end(), head.begin(),
                        head.begin() + static_cast<std::ptrdiff_t>(first.index));
    }
    gathered.insert(gathered.end(), fresh.begin(), fresh.end());
    if (from < to) {
        auto const& tail = leaves[last.leaf].pieces;
        gathered.insert(gathered.end(), tail.begin() + static_cast<std::ptrdiff_t>(last.index),
                        tail.end());
    }
    std::vector<Leaf> made;
    made.reserve((gathered.size() + kLeafPieces - 1) / kLeafPieces);
    // 130 gathered pieces give leaves of 64, 64 and 2.
    for (std::size_t at = 0; at < gathered.size(); at += kLeafPieces) {
        Leaf leaf;
        auto const stop = std::min(gathered.size(), at + kLeafPieces);
        leaf.pieces.assign(gathered.begin() + static_cast<std::ptrdiff_t>(at),
                           gathered.begin() + static_cast<std::ptrdiff_t>(stop));
        for (auto const& piece : leaf.pieces) {
            leaf.length += piece.length;
            leaf.breaks += piece.breaks;
        }
        made.push_back(std::move(leaf));
    }
    std::size_t goneLength = 0;
    std::size_t goneBreaks = 0;
    std::size_t gonePieces = 0;
    for (auto i = from; i < to; ++i) {
        goneLength += leaves[i].length;
        goneBreaks += leaves[i].breaks;
        gonePieces += leaves[i].pieces.size();
    }
    std::size_t madeLength = 0;
    std::size_t madeBreaks = 0;
    for (auto const& leaf : made) {
        madeLength += leaf.length;
        madeBreaks += leaf.breaks;
    }
    auto const count = leaves.size() - (to - from) + made.size();
    // Every vector gets its final capacity before `leaves` changes, so the moves below and
    // `rebuildSums` cannot fail.
    leaves.reserve(count);
    lengthSums.reserve(count);
    breakSums.reserve(count);

    auto const at = leaves.begin() + static_cast<std::ptrdiff_t>(from);
    leaves.insert(leaves.erase(at, leaves.begin() + static_cast<std::ptrdiff_t>(to)),
                  std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    totalLength = totalLength - goneLength + madeLength;
    totalBreaks = totalBreaks - goneBreaks + madeBreaks;
    totalPieces = totalPieces - gonePieces + gathered.size();
    rebuildSums();
}

void PieceTable::growLast(const Piece& piece) {
    // Needs a non-empty table. The piece count and leaf cuts stay the same, so only the sums above
    // the last leaf change.
    auto& leaf = leaves.back();
    auto& last = leaf.pieces.back();
    auto const lengthChange = static_cast<std::ptrdiff_t>(piece.length - last.length);
    auto const breakChange = static_cast<std::ptrdiff_t>(piece.breaks - last.breaks);
    last = piece;
    leaf.length += static_cast<std::size_t>(lengthChange);
    leaf.breaks += static_cast<std::size_t>(breakChange);
    addToSums(leaves.size() - 1, lengthChange, breakChange);
    totalLength += static_cast<std::size_t>(lengthChange);
    totalBreaks += static_cast<std::size_t>(breakChange);
}

}  // namespace lumvex
