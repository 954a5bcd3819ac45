#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#if defined(__linux__)
#include <atomic>
#include <thread>
#endif

namespace lumvex {

// UTF-16 text in one block that grows by doubling, so a text filled batch by batch is
// copied about once in all.
class GrowableText {
  public:
    GrowableText() = default;
    ~GrowableText();
    GrowableText(const GrowableText&) = delete;
    GrowableText& operator=(const GrowableText&) = delete;

    std::u16string_view view() const { return {data ? data : u"", used}; }
    std::size_t size() const { return used; }
    char16_t operator[](std::size_t i) const { return data[i]; }

    void replace(std::size_t position, std::size_t count, std::u16string_view with);

    // Space for at least `count` units after the text, to be written in place;
    // `extend` then makes the first `written` of them part of the text.
    std::span<char16_t> room(std::size_t count);
    void extend(std::size_t written);

    // Sets storage aside for `count` more units when memory allows; only a hint.
    void reserveMore(std::size_t count) noexcept;

  private:
    void reserve(std::size_t wanted);
    bool resize(std::size_t units) noexcept;

    void faultInAhead() noexcept;
    void stopFaultingIn() noexcept;

    char16_t* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
#if defined(__linux__)
    // A second thread that makes the pages ahead of the text while the scan fills it.
    std::atomic<std::size_t> filled{0};
    std::jthread faulting;
#endif
};

}  // namespace lumvex
