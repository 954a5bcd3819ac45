#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/piece_table.h"

namespace lumvex {

// Which text a document's history stands at. Each step leads to a state of its own, and
// typing that adds to a step makes a new one, so no two texts share a state.
using EditState = std::uint64_t;

// One step to undo: at `position` the document now holds `length` units that took the
// place of `replaced`. Redoing swaps them back, so a step always holds the side of the
// edit that the document does not show, as pieces: no step ever copies characters.
struct EditStep {
    std::size_t position = 0;
    std::size_t length = 0;
    std::vector<Piece> replaced;
    EditState state = 0;  // the state the step leads to; set by `record`
};

// Undo and redo. Typing character after character counts as one step, as a user expects
// from a word processor. Memory is bounded: at most `kMaxSteps` steps, and the oldest
// steps give way while all steps together hold more than `kMaxPieces` pieces (the newest
// step is always kept, however large). The history knows which of its states is saved:
// undoing or redoing back to it makes the text unchanged again.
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

    // The state the text is in now, and whether it is the saved one.
    EditState state() const { return done.empty() ? start : done.back().state; }
    bool atSavePoint() const { return state() == saved; }
    // `state` is the text as saved. A state that the history can no longer reach (undone,
    // then edited over, or let go with the oldest steps) leaves the text changed until
    // the next save. A new history starts at its save point.
    void setSavePoint(EditState state) { saved = state; }
    // No state is saved: a text that is in no file yet.
    void dropSavePoint() { saved = kNoState; }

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
    static constexpr EditState kNoState = ~EditState{0};

    bool trim();
    EditState newState() { return ++lastState; }

    std::vector<EditStep> done;
    std::vector<EditStep> undoneSteps;
    bool lastWasTyping = false;
    EditState start = 0;  // the state before the oldest step kept
    EditState saved = 0;
    EditState lastState = 0;
};

}  // namespace lumvex
