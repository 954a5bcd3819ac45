#include "output_document/growable_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "output_document/large_pages.h"

namespace lumvex {

GrowableText::~GrowableText() {
    std::free(data);
}

bool GrowableText::resize(std::size_t units) noexcept {
    if (units > SIZE_MAX / sizeof(char16_t) / 2) {
        return false;
    }
    // For large blocks the C library moves pages instead of copying them, so filling
    // 100 MB costs no pause for a copy.
    auto* moved = static_cast<char16_t*>(std::realloc(data, units * sizeof(char16_t)));
    if (moved == nullptr) {
        return false;
    }
    data = moved;
    capacity = units;
    adviseLargePages(data, units * sizeof(char16_t));
    return true;
}

void GrowableText::reserve(std::size_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    if (!resize(std::max(wanted, 2 * capacity + 64)) && !resize(wanted)) {
        throw std::bad_alloc();
    }
}

void GrowableText::reserveMore(std::size_t count) noexcept {
    if (count <= capacity - used || count > SIZE_MAX / 4 - used) {
        return;
    }
    resize(used + count);  // a failure leaves the text as it is, to grow as needed
}

std::span<char16_t> GrowableText::room(std::size_t count) {
    reserve(used + count);
    return {data + used, capacity - used};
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
