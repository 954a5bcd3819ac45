#pragma once

#include <windows.h>

#include <utility>

namespace lumvex {

// Owns a Win32 handle and closes it with `Close` when it goes out of scope.
template <BOOL(WINAPI* Close)(HANDLE)>
class UniqueWin32Handle {
  public:
    UniqueWin32Handle() = default;
    explicit UniqueWin32Handle(HANDLE handle) : handle(handle) {}
    ~UniqueWin32Handle() { reset(); }
    UniqueWin32Handle(UniqueWin32Handle&& other) noexcept
        : handle(std::exchange(other.handle, INVALID_HANDLE_VALUE)) {}
    UniqueWin32Handle& operator=(UniqueWin32Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle = std::exchange(other.handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueWin32Handle(const UniqueWin32Handle&) = delete;
    UniqueWin32Handle& operator=(const UniqueWin32Handle&) = delete;

    // CreateFile and FindFirstFile both report failure as INVALID_HANDLE_VALUE.
    bool valid() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    HANDLE get() const { return handle; }

    void reset() {
        if (valid()) {
            Close(handle);
        }
        handle = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

using UniqueHandle = UniqueWin32Handle<CloseHandle>;
using UniqueFindHandle = UniqueWin32Handle<FindClose>;

}  // namespace lumvex
