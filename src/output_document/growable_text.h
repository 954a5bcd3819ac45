#pragma once

#include <cstddef>
#include <string_view>

namespace lumvex {

// UTF-16 text in one block that grows with realloc: for large blocks the C library
// moves pages instead of copying them, so filling 100 MB costs no pause for a copy.
class GrowableText {
  public:
    GrowableText() = default;
    ~GrowableText();
    GrowableText(const GrowableText&) = delete;
    GrowableText& operator=(const GrowableText&) = delete;

    std::u16string_view view() const { return {data ? data : u"", used}; }
    std::size_t size() const { return used; }
    char16_t operator[](std::size_t i) const { return data[i]; }

    void append(std::u16string_view more);
    void replace(std::size_t position, std::size_t count, std::u16string_view with);

  private:
    void reserve(std::size_t wanted);

    char16_t* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
};

}  // namespace lumvex
