#include "cli/terminal_progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define LUMVEX_ISATTY(fd) _isatty(fd)
#define LUMVEX_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define LUMVEX_ISATTY(fd) ::isatty(fd)
#define LUMVEX_FILENO(f) ::fileno(f)
#endif

#include "base/error.h"

namespace lumvex::cli {
namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);

}  // namespace

TerminalProgress::TerminalProgress(const std::string& fileName)
    : fileName(printableName(fileName)),
      started(std::chrono::steady_clock::now()),
      onTerminal(LUMVEX_ISATTY(LUMVEX_FILENO(stderr)) != 0) {}

TerminalProgress::~TerminalProgress() {
    if (shown) {
        std::fputs("\r\033[K", stderr);
    }
}

void TerminalProgress::setProgress(std::int32_t position) {
    if (!onTerminal || std::chrono::steady_clock::now() - started < kQuietFor) {
        return;
    }
    std::fprintf(stderr, "\r\u201E%s\u201C: %3d %%", fileName.c_str(), static_cast<int>(position));
    std::fflush(stderr);
    shown = true;
}

}  // namespace lumvex::cli
