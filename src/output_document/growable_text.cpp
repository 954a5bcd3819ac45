#include "output_document/growable_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lumvex {

GrowableText::~GrowableText() {
    std::free(data);
}

void GrowableText::reserve(std::size_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    // Doubling: a text filled batch by batch is copied about once in all rather than
    // twice, which matters more than the unused room while it fills.
    auto const grown = std::max(wanted, 2 * capacity + 64);
    auto* moved = static_cast<char16_t*>(std::realloc(data, grown * sizeof(char16_t)));
    if (moved == nullptr) {
        throw std::bad_alloc();
    }
    data = moved;
    capacity = grown;
}

void GrowableText::append(std::u16string_view more) {
    reserve(used + more.size());
    if (!more.empty()) {
        std::memcpy(data + used, more.data(), more.size() * sizeof(char16_t));
    }
    used += more.size();
}

void GrowableText::replace(std::size_t position, std::size_t count, std::u16string_view with) {
    reserve(used - count + with.size());
    auto const tail = used - position - count;
    std::memmove(data + position + with.size(), data + position + count, tail * sizeof(char16_t));
    if (!with.empty()) {
        std::memcpy(data + position, with.data(), with.size() * sizeof(char16_t));
    }
    used = used - count + with.size();
}

}  // namespace lumvex
