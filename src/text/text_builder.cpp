#include "text/text_builder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace lumvex {

TextStore& TextBuilder::storeOf(TextStore::Kind kind) {
    auto& store = kind == TextStore::Kind::Bytes ? bytes : units;
    if (!store) {
        store = std::make_shared<TextStore>(kind);
    }
    return *store;
}

void TextBuilder::append(std::u16string_view more) {
    auto const space = room(more.size());
    std::copy(more.begin(), more.end(), space.begin());
    appendWritten(more.size());
}

std::span<char16_t> TextBuilder::room(std::size_t count) {
    filling = &storeOf(TextStore::Kind::Units);
    return filling->room(count);
}

void TextBuilder::appendWritten(std::size_t written) {
    extend(written);
}

void TextBuilder::appendBytes(std::span<const std::uint8_t> more) {
    auto const space = byteRoom(more.size());
    std::copy(more.begin(), more.end(), space.begin());
    appendWrittenBytes(more.size());
}

std::span<std::uint8_t> TextBuilder::byteRoom(std::size_t count) {
    filling = &storeOf(TextStore::Kind::Bytes);
    return filling->byteRoom(count);
}

void TextBuilder::appendWrittenBytes(std::size_t written) {
    extend(written);
}

void TextBuilder::reserveMore(std::size_t count, TextStore::Kind kind) noexcept {
    try {
        storeOf(kind).reserveMore(count);
    } catch (const std::bad_alloc&) {
        // only a hint
    }
}

// Each store is written only here and only at its end, so the last piece in it always
// ends where the new text starts: text of the same kind as the last piece grows it.
void TextBuilder::extend(std::size_t written) {
    if (written == 0 || filling == nullptr) {
        return;
    }
    auto const from = filling->size();
    filling->extend(written);
    Piece piece{filling, from, written, 0};
    if (pieces.pieceCount() > 0) {
        auto last = pieces.back();
        if (last.store == filling) {
            last.length += written;
            last.breaks = countBreaks(last);
            pieces.growLast(last);
            return;
        }
        keepCrLfTogether(piece);
        if (piece.length == 0) {
            return;
        }
    }
    piece.breaks = countBreaks(piece);
    pieces.replace(pieces.end(), pieces.end(), {&piece, 1});
}

// A document never splits CR LF between two pieces. Where the text changes kind between
// the two, the LF is written once more after the CR in the store before, whose piece
// takes it, and the new piece starts after it.
void TextBuilder::keepCrLfTogether(Piece& piece) {
    auto last = pieces.back();
    if (last.last() != u'\r' || piece.first() != u'\n') {
        return;
    }
    auto& before = last.store == units.get() ? *units : *bytes;
    if (before.holdsBytes()) {
        before.byteRoom(1)[0] = '\n';
    } else {
        before.room(1)[0] = u'\n';
    }
    before.extend(1);
    ++last.length;
    last.breaks = countBreaks(last);
    pieces.growLast(last);
    ++piece.offset;
    --piece.length;
}

TextBuffer TextBuilder::finish() && {
    std::vector<std::shared_ptr<TextStore>> stores;
    for (auto* store : {&units, &bytes}) {
        if (*store && (*store)->size() > 0) {
            stores.push_back(std::move(*store));
        }
    }
    units.reset();
    bytes.reset();
    filling = nullptr;
    return TextBuffer(std::move(stores), std::exchange(pieces, PieceTable()));
}

}  // namespace lumvex
