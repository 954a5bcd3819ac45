#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "cli/exit_signals.h"

namespace lumvex::cli {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ};

// All that a signal handler may touch lives in static storage.
char temporaryName[PATH_MAX];
volatile sig_atomic_t haveTemporary = 0;

// The handler does the clean-up itself rather than setting a flag for later: the flag
// would be missed by a write that starts just after it was checked and then blocks on a
// full pipe. unlink and _exit are safe to call here.
extern "C" void endProgram(int signal) {
    if (haveTemporary) {
        ::unlink(temporaryName);
    }
    ::_exit(128 + signal);
}

}  // namespace

void endOnSignals() {
    struct sigaction action {};
    action.sa_handler = endProgram;
    ::sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or open is interrupted at once
    for (int const signal : kEndingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

// Called with all signals blocked (see TemporaryFileWatch), so the handler never sees
// half a name.
void SignalCleanup::created(const std::filesystem::path& temporary) {
    auto const& name = temporary.native();
    if (name.size() < sizeof temporaryName) {
        std::memcpy(temporaryName, name.c_str(), name.size() + 1);
        haveTemporary = 1;
    }
}

void SignalCleanup::gone() {
    haveTemporary = 0;
}

}  // namespace lumvex::cli
