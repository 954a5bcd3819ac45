#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/exit_signals.h"

namespace lumvex::cli {
namespace {

// The console runs the handler on a thread of its own; the name lives in static storage.
wchar_t temporaryName[32768];
volatile std::sig_atomic_t haveTemporary = 0;

extern "C" void endProgram(int signal) {
    if (haveTemporary) {
        ::DeleteFileW(temporaryName);
    }
    std::_Exit(128 + signal);
}

}  // namespace

void endOnSignals() {
    for (int const signal : {SIGINT, SIGBREAK, SIGTERM}) {
        if (std::signal(signal, endProgram) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

void SignalCleanup::created(const std::filesystem::path& temporary) {
    auto const& name = temporary.native();
    if (name.size() < std::size(temporaryName)) {
        std::memcpy(temporaryName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        haveTemporary = 1;
    }
}

void SignalCleanup::gone() {
    haveTemporary = 0;
}

}  // namespace lumvex::cli
