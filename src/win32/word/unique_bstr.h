#pragma once

#include <oleauto.h>

#include <string_view>
#include <utility>

namespace lumvex {

// Owns a BSTR. A BSTR carries its length, so text with NUL characters survives.
class UniqueBstr {
  public:
    UniqueBstr() = default;
    explicit UniqueBstr(std::u16string_view characters)
        : text(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(characters.data()),
                                   static_cast<UINT>(characters.size()))) {}
    ~UniqueBstr() { ::SysFreeString(text); }
    UniqueBstr(UniqueBstr&& other) noexcept : text(std::exchange(other.text, nullptr)) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        if (this != &other) {
            ::SysFreeString(std::exchange(text, std::exchange(other.text, nullptr)));
        }
        return *this;
    }
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;

    BSTR get() const { return text; }
    // Hands the string to a new owner, such as a VARIANT.
    BSTR release() { return std::exchange(text, nullptr); }
    std::u16string_view view() const {
        return {reinterpret_cast<const char16_t*>(text), ::SysStringLen(text)};
    }

  private:
    BSTR text = nullptr;
};

}  // namespace lumvex
