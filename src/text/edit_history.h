#pragma once

#include <cstddef>
#include <vector>

#include "text/piece_table.h"

namespace lumvex {

// One step to undo: at `position` the document now holds `length` units that took the
// place of `replaced`. Redoing swaps them back, so a step always holds the side of the
// edit that the document does not show, as pieces: no step ever copies characters.
struct EditStep {
    std::size_t position = 0;
    std::size_t length = 0;
    std::vector<Piece> replaced;
};

// Undo and redo. Typing character after character counts as one step, as a user expects
// from a word processor. Memory is bounded: at most `kMaxSteps` steps, and the oldest
// steps give way while all steps together hold more than `kMaxPieces` pieces (the newest
// step is always kept, however large).
class EditHistory {
  public:
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxPieces = std::size_t{1} << 21;  // 64 MiB of pieces

    // Room for what the next `record`, `undone` or `redone` needs, so that they cannot
    // fail once the document has changed. Throws `std::bad_alloc`.
    void prepare();
    // Returns whether older steps or undone ones were let go, whose pieces may have
    // been the last to point into a store.
    bool record(EditStep step, bool typing);
    // The typing so far is a step of its own: what is typed next starts a new one.
    void endTyping() { lastWasTyping = false; }

    bool canUndo() const { return !done.empty(); }
    bool canRedo() const { return !undoneSteps.empty(); }
    EditStep& nextUndo() { return done.back(); }
    EditStep& nextRedo() { return undoneSteps.back(); }
    // The step from `nextUndo` was undone, or the one from `nextRedo` redone.
    void undone();
    void redone();

    template <typename Visit>
    void forEachPiece(Visit visit) const {
        for (auto const* steps : {&done, &undoneSteps}) {
            for (auto const& step : *steps) {
                for (auto const& piece : step.replaced) {
                    visit(piece);
                }
            }
        }
    }

  private:
    bool trim();

    std::vector<EditStep> done;
    std::vector<EditStep> undoneSteps;
    bool lastWasTyping = false;
};

}  // namespace lumvex
