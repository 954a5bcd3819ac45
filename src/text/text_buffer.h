#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "text/edit_history.h"
#include "text/piece_table.h"
#include "text/text_snapshot.h"
#include "text/text_store.h"

namespace lumvex {

// The error of an edit that found too little memory: the text stays as it was.
Error editOutOfMemory();

// Where an undo or redo put text back.
struct RestoredText {
    std::size_t position = 0;
    std::size_t length = 0;
};

// The text of a document, with its lines and its undo history. CR, LF and CR LF each end
// a line. A `TextBuilder` loads the text; it stays where loading wrote it, and edits
// change only the list of pieces that say which stretches of which store make up the
// text. The line index is the per-leaf count of line ends in that list, so a keystroke
// costs the same (a few microseconds) in a gigabyte as in a small document. Edits that
// run out of memory return an error and leave text, lines and history as they were.
class TextBuffer {
  public:
    // An empty text.
    TextBuffer();
    ~TextBuffer();
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    std::size_t size() const { return pieces.length(); }
    char16_t at(std::size_t position) const;
    // `count` units from `position` on (fewer at the end).
    std::u16string copy(std::size_t position, std::size_t count) const;
    // Hands the units from `position` up to `end` to `take` as UTF-16, one
    // `std::u16string_view` at a time (valid during the call only).
    template <typename Take>
    void forEachStretch(std::size_t position, std::size_t end, Take take) const;
    // The same as the stores keep the text, UTF-16 or bytes, one `TextStretch` at a time:
    // for readers that work on bytes as they are.
    template <typename Take>
    void forEachPiece(std::size_t position, std::size_t end, Take take) const;
    // The text as it is now, for a save that runs while the document is edited: costs a
    // copy of the piece list, not of the text. Throws `std::bad_alloc`.
    TextSnapshot snapshot() const;

    std::size_t lineCount() const { return pieces.breaks() + 1; }
    std::size_t lineStart(std::size_t line) const;
    // Where the line's own text ends, before its line break.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineOf(std::size_t position) const;
    // The line break that a new line made at `position` takes: the one that ends the line
    // holding `position`, or, where that line has none, the one before it; LF in a text
    // without breaks. CR LF, LF or CR, as the document has them.
    std::u16string_view lineEndingNear(std::size_t position) const;

    // Replaces `count` characters at `position` with `with`, as one step to undo. Typing
    // (one key after another, right where the last one left off) merges into the step
    // before, as desktop editors group it: a new step starts with a word typed after a
    // blank, and with a line break and what follows it.
    Status replace(std::size_t position, std::size_t count, std::u16string_view with,
                   bool typing = false);
    // Ends the step that typing is adding to, as a cursor move or a pause in typing does.
    void endTypingGroup() { history.endTyping(); }
    // Puts the whole text of `whole` in place of the whole text, as one step to undo:
    // "Alle ersetzen" with a result made from a snapshot of the text as it is now.
    Status replaceWhole(std::shared_ptr<TextStore> whole);
    // Goes up with every change of the text, so that work done on a snapshot can tell
    // whether the text is still the one it was taken of.
    std::size_t version() const { return changes; }

    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }
    Status undo(RestoredText& restored);
    Status redo(RestoredText& restored);

    // Which text of its history the document holds now: a save takes it with its
    // snapshot and makes it the save point once the file is written.
    EditState editState() const { return history.state(); }
    // Undoing or redoing back to the text of the save point makes the document unchanged
    // again; an edit made after undoing past it leaves the document changed until the
    // next save. The text as loaded is the first save point.
    void setSavePoint(EditState state) { history.setSavePoint(state); }
    // No text of the history is in a file: a scanned text never saved.
    void dropSavePoint() { history.dropSavePoint(); }
    bool atSavePoint() const { return history.atSavePoint(); }

    std::size_t pieceCount() const { return pieces.pieceCount(); }

  private:
    friend class TextBuilder;
    TextBuffer(std::vector<std::shared_ptr<TextStore>> loaded, PieceTable pieces);

    Piece addText(std::u16string_view text);
    void pushJoined(std::vector<Piece>& out, Piece piece);
    std::vector<Piece> splice(std::size_t position, std::size_t count,
                              std::span<const Piece> fresh);
    Status swapStep(EditStep& step);
    Status replayStep(bool undoing, RestoredText& restored);
    void releaseUnusedStores();
    void forget() const { hot = {}; }
    void remember(const PieceTable::Place& place) const;
    const Piece& pieceAt(std::size_t position, std::size_t& start) const;

    // Every store that pieces of the text or of the history point into. Shared with the
    // snapshots that a save is writing, so a store outlives the pieces that pointed into
    // it until the save is done.
    std::vector<std::shared_ptr<TextStore>> stores;
    PieceTable pieces;
    EditHistory history;
    TextStore* typing = nullptr;  // the fixed block that edits write to
    char16_t lastTyped = 0;       // the last unit typed, for grouping typing into steps
    std::size_t changes = 0;

    // The piece read last, so that reading along the text or its lines stays cheap.
    struct Hot {
        std::size_t start = 1;
        std::size_t end = 0;
        const Piece* piece = nullptr;
        std::size_t firstBreak = 0;  // the line ends inside the piece, counted from 1
        std::size_t lastBreak = 0;
        const std::size_t* starts = nullptr;
    };
    mutable Hot hot;
};

template <typename Take>
void TextBuffer::forEachStretch(std::size_t position, std::size_t end, Take take) const {
    forEachPiece(position, end, [&](const TextStretch& stretch) { forEachUtf16(stretch, take); });
}

template <typename Take>
void TextBuffer::forEachPiece(std::size_t position, std::size_t end, Take take) const {
    end = std::min(end, size());
    if (position >= end) {
        return;
    }
    for (auto place = pieces.findUnit(position); position < end && !pieces.atEnd(place);
         pieces.next(place)) {
        auto const& piece = pieces.at(place);
        auto const skip = position - place.start;
        auto const count = std::min(piece.length - skip, end - position);
        take(piece.store->stretch(piece.offset + skip, count));
        position += count;
    }
}

}  // namespace lumvex
