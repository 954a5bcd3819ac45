#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "text/growable_text.h"
#include "text/text_stretch.h"

namespace lumvex {

// Text that is only ever added to, with the places where its lines start. A document's
// pieces point into stores, so a stretch once written never changes or moves while a
// piece can see it. The scanned text is one growable store, filled in place; what is
// typed, pasted or replaced goes to fixed blocks that never move once made. A store
// holds UTF-16 units, or bytes of one Windows-1252 character each: the scanned text
// costs one byte a character that way.
class TextStore {
  public:
    enum class Kind { Units, Bytes };

    // A store that grows by doubling, for the scanned text.
    explicit TextStore(Kind kind = Kind::Units) : kind(kind) {}
    // A block of `capacity` UTF-16 units that never moves; allocates through `new`.
    explicit TextStore(std::size_t capacity);

    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    bool holdsBytes() const { return kind == Kind::Bytes; }
    // The UTF-16 units of a store of units; the bytes of a store of bytes.
    const char16_t* units() const { return fixed ? fixed.get() : growable.units(); }
    const std::uint8_t* bytes() const { return growableBytes.units(); }
    char16_t at(std::size_t i) const { return stretch(i, 1).at(0); }
    TextStretch stretch(std::size_t offset, std::size_t count) const {
        return holdsBytes() ? TextStretch{nullptr, bytes() + offset, count}
                            : TextStretch{units() + offset, nullptr, count};
    }
    std::size_t size() const { return used; }
    bool isFixed() const { return fixed != nullptr; }
    std::size_t spare() const { return fixedCapacity - used; }

    // Space after the text to write into: a growable store makes at least `count` units
    // (throws `std::bad_alloc` when it cannot), a fixed one offers what it has left.
    std::span<char16_t> room(std::size_t count);
    std::span<std::uint8_t> byteRoom(std::size_t count);
    // Makes the first `written` units of the room part of the text and indexes its line
    // ends. Throws `std::bad_alloc` with the store as it was.
    void extend(std::size_t written);
    void reserveMore(std::size_t count) noexcept;

    // How many lines start at places in (from, to); places count from the store's start.
    // A line starts after LF, and after CR unless LF follows it in the store.
    std::size_t startsBetween(std::size_t from, std::size_t to) const;
    // The place of the `n`-th (from 0) line start after `from`.
    std::size_t startAfter(std::size_t from, std::size_t n) const;
    // The first of the line starts after `from`, for walking them in order.
    const std::size_t* firstStartAfter(std::size_t from) const;

    // Set while the document looks for stores that nothing points into any more.
    mutable bool inUse = false;

  private:
    Kind kind = Kind::Units;
    GrowableText<char16_t> growable;
    GrowableText<std::uint8_t> growableBytes;
    std::unique_ptr<char16_t[]> fixed;
    std::size_t fixedCapacity = 0;
    std::size_t used = 0;
    std::vector<std::size_t> starts;  // the line starts after place 0, in order
};

}  // namespace lumvex
