#include "text/text_store.h"

#include <algorithm>
#include <new>

#include "kernels/line_starts.h"
#include "text/large_pages.h"

namespace lumvex {

TextStore::TextStore(std::size_t capacity)
    : fixed(new char16_t[capacity]), fixedCapacity(capacity) {}

std::span<char16_t> TextStore::room(std::size_t count) {
    if (fixed) {
        return {fixed.get() + used, fixedCapacity - used};
    }
    return growable.room(count);
}

std::span<std::uint8_t> TextStore::byteRoom(std::size_t count) {
    return growableBytes.room(count);
}

// The line starts are set aside too, for lines of 16 units on average: growing them
// later would copy them while the user waits, and untouched room costs address space
// only.
void TextStore::reserveMore(std::size_t count) noexcept {
    if (holdsBytes()) {
        growableBytes.reserveMore(count);
    } else {
        growable.reserveMore(count);
    }
    if (fixed || starts.capacity() - starts.size() >= count / 16) {
        return;
    }
    try {
        starts.reserve(starts.size() + count / 16);
        adviseLargePages(starts.data(), starts.capacity() * sizeof(std::size_t));
    } catch (const std::bad_alloc&) {
        // only a hint: the starts grow as they are found
    }
}

void TextStore::extend(std::size_t written) {
    if (written == 0) {
        return;
    }
    auto const from = used;
    auto const before = starts.size();
    // A CR that ended the text so far turns out to be the first half of a CR LF.
    bool const joined = from > 0 && at(from - 1) == u'\r' && at(from) == u'\n';
    if (joined) {
        starts.pop_back();
    }
    try {
        if (holdsBytes()) {
            findLineStarts(bytes() + from, written, from, starts);
        } else {
            findLineStarts(units() + from, written, from, starts);
        }
    } catch (...) {
        starts.resize(before - (joined ? 1 : 0));
        if (joined) {
            starts.push_back(from);  // within the capacity it had: cannot fail
        }
        throw;
    }
    if (holdsBytes()) {
        growableBytes.extend(written);
    } else if (!fixed) {
        growable.extend(written);
    }
    used += written;
}

std::size_t TextStore::startsBetween(std::size_t from, std::size_t to) const {
    if (to <= from + 1) {
        return 0;
    }
    auto const first = std::upper_bound(starts.begin(), starts.end(), from);
    auto const last = std::lower_bound(first, starts.end(), to);
    return static_cast<std::size_t>(last - first);
}

std::size_t TextStore::startAfter(std::size_t from, std::size_t n) const {
    return firstStartAfter(from)[n];
}

const std::size_t* TextStore::firstStartAfter(std::size_t from) const {
    return starts.data() + (std::upper_bound(starts.begin(), starts.end(), from) - starts.begin());
}

}  // namespace lumvex
