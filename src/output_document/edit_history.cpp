/*
 * Keeps done and undone stacks of edits; recording a new edit empties redo, and takeUndo and
 * takeRedo move an edit across and stop typing merges.
 */
#include "output_document/edit_history.h"

namespace lumvex {

void EditHistory::record(Edit edit, bool typing) {
    undone.clear();
    if (typing && lastWasTyping && !done.empty() && edit.removed.empty()) {
        auto& last = done.back();
        // A typed insertion that continues where the last one ended joins it: "ab" at 10 ends at
        // 12, so "c" at 12 becomes "abc".
        if (last.position + last.inserted.size() == edit.position) {
            last.inserted += edit.inserted;
            return;
        }
    }
    done.push_back(std::move(edit));
    lastWasTyping = typing;
}

void EditHistory::clear() {
    done.clear();
    undone.clear();
    lastWasTyping = false;
}

std::optional<Edit> EditHistory::takeUndo() {
    if (done.empty()) {
        return std::nullopt;
    }
    auto edit = std::move(done.back());
    done.pop_back();
    undone.push_back(edit);
    lastWasTyping = false;
    return edit;
}

std::optional<Edit> EditHistory::takeRedo() {
    if (undone.empty()) {
        return std::nullopt;
    }
    auto edit = std::move(undone.back());
    undone.pop_back();
    done.push_back(edit);
    lastWasTyping = false;
    return edit;
}

}  // namespace lumvex
