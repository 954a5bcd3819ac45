#include "base/console_win32.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace lumvex {
namespace {

// What the console had before; read by the control handler's thread, so atomics.
std::atomic<UINT> previousCodePage{0};  // 0: not changed
std::atomic<HANDLE> errorConsole{nullptr};
std::atomic<DWORD> previousMode{0};
std::atomic<bool> escapes{false};

}  // namespace

void prepareConsole() {
    if (UINT const codePage = ::GetConsoleOutputCP(); codePage != 0 && codePage != CP_UTF8) {
        if (::SetConsoleOutputCP(CP_UTF8)) {
            previousCodePage = codePage;
        }
    }
    HANDLE const error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode)) {
        if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) {
            escapes = true;
        } else if (::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            previousMode = mode;
            errorConsole = error;
            escapes = true;
        }
    }
    static bool const registered = std::atexit([] { restoreConsole(); }) == 0;
    (void)registered;
}

bool consoleTakesEscapes() {
    return escapes;
}

void restoreConsole() noexcept {
    if (UINT const codePage = previousCodePage.exchange(0); codePage != 0) {
        ::SetConsoleOutputCP(codePage);
    }
    if (HANDLE const error = errorConsole.exchange(nullptr); error != nullptr) {
        ::SetConsoleMode(error, previousMode);
        escapes = false;
    }
}

}  // namespace lumvex
