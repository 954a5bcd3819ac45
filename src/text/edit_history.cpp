/*
 * Holds the undo and redo stacks. record pushes a step or merges typing into the last one, trim
 * then drops the oldest steps beyond the limits, and undone and redone move the top step between
 * the stacks.
 */
#include "text/edit_history.h"

#include <utility>

namespace lumvex {

void EditHistory::prepare() {
    // One spare slot in each vector lets the following push_back happen without allocating.
    done.reserve(done.size() + 1);
    undoneSteps.reserve(undoneSteps.size() + 1);
}

// Typing never adds to the step that leads to the saved state: that state would be gone.
bool EditHistory::record(EditStep step, bool typing) {
    bool released = !undoneSteps.empty();
    undoneSteps.clear();
    if (typing && lastWasTyping && !done.empty() && step.replaced.empty() && !atSavePoint()) {
        auto& last = done.back();
        // Merges only where the last step's text ends: a step at 10 with length 3 absorbs typing
        // at 13.
        if (last.position + last.length == step.position) {
            last.length += step.length;
            last.state = newState();
            return released;
        }
    }
    step.state = newState();
    done.push_back(std::move(step));
    lastWasTyping = typing;
    return trim() || released;
}

bool EditHistory::trim() {
    std::size_t pieces = 0;
    for (auto const& step : done) {
        pieces += step.replaced.size();
    }
    std::size_t drop = 0;
    while (done.size() - drop > 1 && (done.size() - drop > kMaxSteps || pieces > kMaxPieces)) {
        pieces -= done[drop].replaced.size();
        ++drop;
    }
    if (drop > 0) {
        // The dropped steps' final state becomes start, so state() stays right once they are gone.
        start = done[drop - 1].state;
    }
    done.erase(done.begin(), done.begin() + static_cast<std::ptrdiff_t>(drop));
    return drop > 0;
}

void EditHistory::undone() {
    undoneSteps.push_back(std::move(done.back()));
    done.pop_back();
    lastWasTyping = false;
}

void EditHistory::redone() {
    done.push_back(std::move(undoneSteps.back()));
    undoneSteps.pop_back();
    lastWasTyping = false;
}

}  // namespace lumvex
