#include "cli/terminal_progress.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/error.h"

namespace lumvex::cli {
namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);

#ifdef _WIN32
// A console, not just any character device: NUL is one too.
bool errorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
// Not every console takes escape sequences (Wine's shows them raw, and so does Windows
// unless asked); blanks clear a line on all of them.
constexpr bool kEscapes = false;
#else
bool errorIsTerminal() {
    return ::isatty(::fileno(stderr)) != 0;
}
constexpr bool kEscapes = true;
#endif

// Characters, not bytes: UTF-8 continuation bytes take no column.
std::size_t widthOf(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

TerminalProgress::TerminalProgress(const std::string& fileName)
    : fileName(printableName(fileName)),
      started(std::chrono::steady_clock::now()),
      onTerminal(errorIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
    finish();
}

void TerminalProgress::setProgress(std::int32_t position) {
    if (!onTerminal || std::chrono::steady_clock::now() - started < kQuietFor) {
        return;
    }
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d %%", static_cast<int>(position));
    std::string const line = "\u201E" + fileName + "\u201C: " + percent;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    shownWidth = widthOf(line);
}

void TerminalProgress::finish() {
    if (shownWidth == 0) {
        return;
    }
    if (kEscapes) {
        std::fputs("\r\033[K", stderr);
    } else {
        // Without escape sequences: the line is overwritten with blanks.
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth), "");
    }
    std::fflush(stderr);
    shownWidth = 0;
}

}  // namespace lumvex::cli
