#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lumvex {

// One replacement: `removed` at `position` gave way to `inserted`.
struct Edit {
    std::size_t position = 0;
    std::u16string removed;
    std::u16string inserted;
};

// Undo and redo of edits. Typing character after character counts as one step, as a
// user expects from a word processor.
class EditHistory {
  public:
    void record(Edit edit, bool typing);
    void clear();

    bool canUndo() const { return !done.empty(); }
    bool canRedo() const { return !undone.empty(); }

    // The edit to reverse (undo) or to repeat (redo); nothing when there is none.
    std::optional<Edit> takeUndo();
    std::optional<Edit> takeRedo();

  private:
    std::vector<Edit> done;
    std::vector<Edit> undone;
    bool lastWasTyping = false;
};

}  // namespace lumvex
