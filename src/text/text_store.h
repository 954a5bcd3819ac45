#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "text/growable_text.h"

namespace lumvex {

// Text that is only ever added to, with the places where its lines start. A document's
// pieces point into stores, so a stretch once written never changes or moves while a
// piece can see it. The scanned text is one growable store, filled in place; what is
// typed, pasted or replaced goes to fixed blocks that never move once made.
class TextStore {
  public:
    // A store that grows by doubling, for the scanned text.
    TextStore() = default;
    // A block of `capacity` units that never moves; allocates through `new`.
    explicit TextStore(std::size_t capacity);

    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    const char16_t* data() const { return fixed ? fixed.get() : growable.view().data(); }
    std::size_t size() const { return used; }
    bool isFixed() const { return fixed != nullptr; }
    std::size_t spare() const { return fixedCapacity - used; }

    // Space after the text to write into: a growable store makes at least `count` units
    // (throws `std::bad_alloc` when it cannot), a fixed one offers what it has left.
    std::span<char16_t> room(std::size_t count);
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
    GrowableText growable;
    std::unique_ptr<char16_t[]> fixed;
    std::size_t fixedCapacity = 0;
    std::size_t used = 0;
    std::vector<std::size_t> starts;  // the line starts after place 0, in order
};

}  // namespace lumvex
