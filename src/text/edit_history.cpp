#include "text/edit_history.h"

#include <utility>

namespace lumvex {

void EditHistory::prepare() {
    done.reserve(done.size() + 1);
    undoneSteps.reserve(undoneSteps.size() + 1);
}

bool EditHistory::record(EditStep step, bool typing) {
    bool released = !undoneSteps.empty();
    undoneSteps.clear();
    if (typing && lastWasTyping && !done.empty() && step.replaced.empty()) {
        auto& last = done.back();
        if (last.position + last.length == step.position) {
            last.length += step.length;
            return released;
        }
    }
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
