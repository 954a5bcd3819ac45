#include <signal.h>
#include <unistd.h>

#include <span>

#include "base/exit_signals.h"
#include "base/temporary_file_names.h"

namespace lumvex {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ};
constexpr int kWindowSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The handlers do the clean-up themselves rather than setting a flag for later: the flag
// would be missed by a write that starts just after it was checked and then blocks on a
// full pipe. unlink, sigaction, raise and _exit are safe to call here.
extern "C" void endProgram(int signal) {
    removeNamedTemporaryFiles();
    ::_exit(128 + signal);
}

// The signal is blocked while its handler runs, so the one raised again here arrives,
// with no handler left, the moment this returns.
extern "C" void endAsTheSignalWould(int signal) {
    removeNamedTemporaryFiles();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void handle(std::span<const int> signals, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or open is interrupted at once
    for (int const signal : signals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void endOnSignals() {
    handle(kEndingSignals, endProgram);
}

void removeTemporaryFilesOnSignals() {
    handle(kWindowSignals, endAsTheSignalWould);
}

}  // namespace lumvex
