#include "base/console_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace lumvex {
namespace {

// Read by the control handler's thread too.
std::atomic<UINT> previousCodePage{0};  // 0: not changed

bool errorIsConsole() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

void prepareConsole() {
    if (UINT const codePage = ::GetConsoleOutputCP(); codePage != 0 && codePage != CP_UTF8) {
        if (::SetConsoleOutputCP(CP_UTF8)) {
            previousCodePage = codePage;
        }
    }
    if (errorIsConsole()) {
        // In text mode the C library converts its bytes from the ANSI code page on their
        // way to a console (so Wine's does), and unbuffered it writes them one at a time,
        // splitting UTF-8 sequences that the console then cannot put together. Whole
        // messages, as they are, read right; the console starts a new line at "\n" alone.
        _setmode(_fileno(stderr), _O_BINARY);
        std::setvbuf(stderr, nullptr, _IOFBF, 4096);
    }
    static bool const registered = std::atexit([] { restoreConsole(); }) == 0;
    (void)registered;
}

void restoreConsole() noexcept {
    if (UINT const codePage = previousCodePage.exchange(0); codePage != 0) {
        ::SetConsoleOutputCP(codePage);
    }
}

}  // namespace lumvex
