#include "text/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace lumvex {
namespace {

bool isLineBreak(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

bool isBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\u00A0' || unit == u'\u3000';
}

// Whether a key typed right after `before` starts a new step to undo.
bool startsTypingStep(char16_t before, char16_t typed) {
    return isLineBreak(typed) || isLineBreak(before) || (isBlank(before) && !isBlank(typed));
}

// Typed and pasted text goes to blocks of this many units (512 KiB); a larger paste
// gets a block of its own size.
constexpr std::size_t kTypingBlock = std::size_t{1} << 18;

bool endsLine(char16_t unit) {
    return unit == u'\n' || unit == u'\r';
}

}  // namespace

Error editOutOfMemory() {
    return {ErrorCode::DocumentFailed,
            {},
            "F\u00FCr diese \u00C4nderung ist nicht genug Arbeitsspeicher frei. "
            "Der Text bleibt, wie er war."};
}

TextBuffer::TextBuffer() = default;

TextBuffer::TextBuffer(std::vector<std::shared_ptr<TextStore>> loaded, PieceTable pieces)
    : stores(std::move(loaded)), pieces(std::move(pieces)) {}

TextBuffer::~TextBuffer() = default;

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : stores(std::move(other.stores)),
      pieces(std::exchange(other.pieces, PieceTable())),
      history(std::exchange(other.history, EditHistory())),
      typing(std::exchange(other.typing, nullptr)),
      lastTyped(other.lastTyped),
      changes(other.changes) {
    other.forget();
}

// The version goes on from both: work done on a snapshot of either text is out of date.
TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    auto const version = std::max(changes, other.changes) + 1;
    stores = std::move(other.stores);
    pieces = std::exchange(other.pieces, PieceTable());
    history = std::exchange(other.history, EditHistory());
    typing = std::exchange(other.typing, nullptr);
    lastTyped = other.lastTyped;
    changes = version;
    forget();
    other.forget();
    return *this;
}

// --- reading ----------------------------------------------------------------------------

// Keeps the piece at `place` at hand: reads and line lookups tend to stay in one piece.
void TextBuffer::remember(const PieceTable::Place& place) const {
    auto const& piece = pieces.at(place);
    auto const inner = piece.breaks - (endsLine(piece.last()) ? 1 : 0);
    hot = {place.start,
           place.start + piece.length,
           &piece,
           place.breaksBefore + 1,
           place.breaksBefore + inner,
           piece.store->firstStartAfter(piece.offset)};
}

const Piece& TextBuffer::pieceAt(std::size_t position, std::size_t& start) const {
    if (hot.piece == nullptr || position < hot.start || position >= hot.end) {
        remember(pieces.findUnit(position));
    }
    start = hot.start;
    return *hot.piece;
}

char16_t TextBuffer::at(std::size_t position) const {
    std::size_t start = 0;
    auto const& piece = pieceAt(position, start);
    return piece.store->at(piece.offset + position - start);
}

std::u16string TextBuffer::copy(std::size_t position, std::size_t count) const {
    std::u16string out;
    position = std::min(position, size());
    out.reserve(std::min(count, size() - position));
    forEachStretch(position, position + std::min(count, size() - position),
                   [&](std::u16string_view stretch) { out += stretch; });
    return out;
}

TextSnapshot TextBuffer::snapshot() const {
    std::vector<TextStretch> stretches;
    stretches.reserve(pieces.pieceCount());
    forEachPiece(0, size(), [&](const TextStretch& stretch) { stretches.push_back(stretch); });
    for (auto const& store : stores) {
        store->inUse = false;
    }
    if (pieces.pieceCount() > 0) {
        for (auto place = pieces.begin(); !pieces.atEnd(place); pieces.next(place)) {
            pieces.at(place).store->inUse = true;
        }
    }
    std::vector<std::shared_ptr<const TextStore>> held;
    for (auto const& store : stores) {
        if (store->inUse) {
            held.push_back(store);
        }
    }
    return {std::move(stretches), std::move(held)};
}

std::size_t TextBuffer::lineStart(std::size_t line) const {
    if (line == 0) {
        return 0;
    }
    if (hot.piece == nullptr || line < hot.firstBreak || line > hot.lastBreak) {
        remember(pieces.findBreak(line));
        if (line > hot.lastBreak) {
            return hot.end;  // the line end that the piece's last unit makes
        }
    }
    return hot.start + (hot.starts[line - hot.firstBreak] - hot.piece->offset);
}

std::size_t TextBuffer::lineEnd(std::size_t line) const {
    if (line + 1 >= lineCount()) {
        return size();
    }
    auto end = lineStart(line + 1) - 1;
    // CR LF is one break: a CR before an LF never ends a line of its own.
    if (end > 0 && at(end) == u'\n' && at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

std::u16string_view TextBuffer::lineEndingNear(std::size_t position) const {
    auto line = lineOf(std::min(position, size()));
    if (line + 1 >= lineCount()) {
        if (line == 0) {
            return u"\n";
        }
        --line;  // the last line has no break of its own
    }
    auto const end = lineEnd(line);
    if (at(end) == u'\n') {
        return u"\n";
    }
    return end + 1 < size() && at(end + 1) == u'\n' ? u"\r\n" : u"\r";
}

std::size_t TextBuffer::lineOf(std::size_t position) const {
    position = std::min(position, size());
    if (position == 0) {
        return 0;
    }
    // The line ends among the units before `position`.
    std::size_t start = 0;
    auto const& piece = pieceAt(position - 1, start);
    auto const before = hot.firstBreak - 1;
    auto const units = position - start;
    if (units == piece.length) {
        return before + piece.breaks;
    }
    return before + piece.store->startsBetween(piece.offset, piece.offset + units + 1);
}

// --- editing ----------------------------------------------------------------------------

Piece TextBuffer::addText(std::u16string_view text) {
    if (typing == nullptr || typing->spare() < text.size()) {
        stores.reserve(stores.size() + 1);
        stores.push_back(std::make_shared<TextStore>(std::max(text.size(), kTypingBlock)));
        typing = stores.back().get();
    }
    auto const from = typing->size();
    std::copy(text.begin(), text.end(), typing->room(text.size()).begin());
    typing->extend(text.size());
    forget();
    return {typing, from, text.size(), 0};
}

// Appends `piece` to `out`, merging it with the piece before when they are adjacent in
// one store, and moving a CR or LF across so that no CR LF is split between two pieces.
void TextBuffer::pushJoined(std::vector<Piece>& out, Piece piece) {
    if (piece.length == 0) {
        return;
    }
    if (!out.empty()) {
        auto& back = out.back();
        if (back.store == piece.store && back.offset + back.length == piece.offset) {
            back.length += piece.length;
            back.breaks = countBreaks(back);
            return;
        }
        if (back.last() == u'\r' && piece.first() == u'\n') {
            auto const backEnd = back.offset + back.length;
            if (piece.offset > 0 && piece.store->at(piece.offset - 1) == u'\r') {
                --back.length;  // the piece's own store has the CR before its LF
                --piece.offset;
                ++piece.length;
            } else if (backEnd < back.store->size() && back.store->at(backEnd) == u'\n') {
                ++back.length;  // or the piece before has the LF after its CR
                ++piece.offset;
                --piece.length;
            } else {
                auto const pair = addText(u"\r\n");
                --back.length;
                ++piece.offset;
                --piece.length;
                if (back.length == 0) {
                    out.pop_back();
                } else {
                    out.back().breaks = countBreaks(out.back());
                }
                pushJoined(out, pair);
                pushJoined(out, piece);
                return;
            }
            if (back.length == 0) {
                out.pop_back();
            } else {
                back.breaks = countBreaks(back);
            }
            pushJoined(out, piece);
            return;
        }
    }
    piece.breaks = countBreaks(piece);
    out.push_back(piece);
}

// Puts `fresh` in place of `count` units at `position` and returns the pieces that held
// them. The pieces around the edit are taken along, so that they can merge with it.
std::vector<Piece> TextBuffer::splice(std::size_t position, std::size_t count,
                                      std::span<const Piece> fresh) {
    auto const total = size();
    auto const first = position > 0 ? pieces.findUnit(position - 1) : pieces.begin();
    auto last = pieces.end();
    if (position + count < total) {
        last = pieces.findUnit(position + count);
        pieces.next(last);
    }
    std::vector<Piece> out;
    std::vector<Piece> removed;
    Piece tail;
    for (auto place = first; !PieceTable::same(place, last) && !pieces.atEnd(place);
         pieces.next(place)) {
        auto const& piece = pieces.at(place);
        auto const start = place.start;
        auto const end = start + piece.length;
        if (start < position) {
            pushJoined(out, piece.slice(0, std::min(end, position) - start));
        }
        auto const cutFrom = std::max(start, position);
        auto const cutTo = std::min(end, position + count);
        if (cutFrom < cutTo) {
            removed.push_back(piece.slice(cutFrom - start, cutTo - cutFrom));
        }
        if (end > position + count) {
            auto const keep = std::max(start, position + count);
            tail = piece.slice(keep - start, end - keep);
        }
    }
    for (auto const& piece : fresh) {
        pushJoined(out, piece);
    }
    pushJoined(out, tail);
    pieces.replace(first, last, out);
    forget();
    ++changes;
    return removed;
}

Status TextBuffer::replace(std::size_t position, std::size_t count, std::u16string_view with,
                           bool typed) {
    position = std::min(position, size());
    count = std::min(count, size() - position);
    if (count == 0 && with.empty()) {
        return Status::success();
    }
    try {
        history.prepare();
        Piece inserted;
        if (!with.empty()) {
            inserted = addText(with);
        }
        if (typed && !with.empty() && startsTypingStep(lastTyped, with.front())) {
            history.endTyping();
        }
        auto removed = splice(position, count, {&inserted, with.empty() ? 0u : 1u});
        if (history.record({position, with.size(), std::move(removed)}, typed)) {
            releaseUnusedStores();
        }
        if (typed && !with.empty()) {
            lastTyped = with.back();
        }
    } catch (const std::bad_alloc&) {
        forget();
        return editOutOfMemory();
    }
    return Status::success();
}

Status TextBuffer::replaceWhole(std::shared_ptr<TextStore> whole) {
    try {
        history.prepare();
        auto const total = whole->size();
        Piece piece{whole.get(), 0, total, 0};
        piece.breaks = countBreaks(piece);
        stores.reserve(stores.size() + 1);
        auto removed = splice(0, size(), {&piece, total > 0 ? 1u : 0u});
        stores.push_back(std::move(whole));
        if (history.record({0, total, std::move(removed)}, false)) {
            releaseUnusedStores();
        }
    } catch (const std::bad_alloc&) {
        forget();
        return editOutOfMemory();
    }
    return Status::success();
}

// The history must have room for the step's move already: the step lives in it.
Status TextBuffer::swapStep(EditStep& step) {
    try {
        auto shown = splice(step.position, step.length, step.replaced);
        std::size_t length = 0;
        for (auto const& piece : step.replaced) {
            length += piece.length;
        }
        step.replaced = std::move(shown);
        step.length = length;
    } catch (const std::bad_alloc&) {
        forget();
        return editOutOfMemory();
    }
    return Status::success();
}

Status TextBuffer::undo(RestoredText& restored) {
    return replayStep(true, restored);
}

Status TextBuffer::redo(RestoredText& restored) {
    return replayStep(false, restored);
}

// Undoing and redoing alike swap the next step's pieces with those in the text.
Status TextBuffer::replayStep(bool undoing, RestoredText& restored) {
    if (undoing ? !history.canUndo() : !history.canRedo()) {
        return Status::success();
    }
    try {
        history.prepare();
    } catch (const std::bad_alloc&) {
        return editOutOfMemory();
    }
    auto& step = undoing ? history.nextUndo() : history.nextRedo();
    auto status = swapStep(step);
    if (status) {
        restored = {step.position, step.length};
        if (undoing) {
            history.undone();
        } else {
            history.redone();
        }
    }
    return status;
}

// Frees the stores that neither the text nor the history points into: what a dropped
// step alone kept alive.
void TextBuffer::releaseUnusedStores() {
    for (auto const& store : stores) {
        store->inUse = store.get() == typing;
    }
    if (pieces.pieceCount() > 0) {
        for (auto place = pieces.begin(); !pieces.atEnd(place); pieces.next(place)) {
            pieces.at(place).store->inUse = true;
        }
    }
    history.forEachPiece([](const Piece& piece) { piece.store->inUse = true; });
    std::erase_if(stores, [](const std::shared_ptr<TextStore>& store) { return !store->inUse; });
}

}  // namespace lumvex
