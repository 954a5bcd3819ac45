#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__linux__)
#include <atomic>
#include <thread>
#endif

namespace lumvex {

// Text in one block that grows by doubling, so a text filled batch by batch is copied
// about once in all: UTF-16 units (`GrowableText<char16_t>`), or bytes of one character
// each (`GrowableText<std::uint8_t>`).
template <typename Unit>
class GrowableText {
  public:
    GrowableText() = default;
    ~GrowableText();
    GrowableText(const GrowableText&) = delete;
    GrowableText& operator=(const GrowableText&) = delete;

    const Unit* units() const { return data; }
    std::size_t size() const { return used; }
    Unit operator[](std::size_t i) const { return data[i]; }

    // Space for at least `count` units after the text, to be written in place;
    // `extend` then makes the first `written` of them part of the text.
    std::span<Unit> room(std::size_t count);
    void extend(std::size_t written);

    // Sets storage aside for `count` more units when memory allows; only a hint.
    void reserveMore(std::size_t count) noexcept;

  private:
    void reserve(std::size_t wanted);
    bool resize(std::size_t units) noexcept;

    void faultInAhead() noexcept;
    void stopFaultingIn() noexcept;

    Unit* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
#if defined(__linux__)
    // A second thread that makes the pages ahead of the text while the scan fills it.
    std::atomic<std::size_t> filled{0};
    std::jthread faulting;
#endif
};

extern template class GrowableText<char16_t>;
extern template class GrowableText<std::uint8_t>;

}  // namespace lumvex
