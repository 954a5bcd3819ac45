#pragma once

#include <unknwn.h>

#include <utility>

namespace lumvex {

// Owns one reference to a COM interface. Moves hand the reference on; copies are
// explicit (`share`), so no reference is taken or dropped by accident.
template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    // Takes over a reference that the caller already owns.
    static ComPtr adopt(Interface* owned) {
        ComPtr result;
        result.pointer = owned;
        return result;
    }

    ComPtr share() const {
        if (pointer) {
            pointer->AddRef();
        }
        return adopt(pointer);
    }

    void reset() {
        if (auto* old = std::exchange(pointer, nullptr)) {
            old->Release();
        }
    }

    // Gives the reference up to the caller, who must release it.
    [[nodiscard]] Interface* release() { return std::exchange(pointer, nullptr); }

    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    // For out-parameters: drops what is held and hands out the slot to fill.
    Interface** put() {
        reset();
        return &pointer;
    }

  private:
    Interface* pointer = nullptr;
};

}  // namespace lumvex
