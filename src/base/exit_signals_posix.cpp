#include <signal.h>
#include <unistd.h>

#include <span>
#include <vector>

#include "base/exit_signals.h"
#include "base/temporary_file_names.h"

namespace lumvex {
namespace {

// Signals whose own action ends the program and that a handler can catch.
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2,
                                  SIGALRM,   SIGXFSZ, SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                                  SIGPWR,
#endif
#ifdef SIGSTKFLT
                                  SIGSTKFLT,
#endif
                                  SIGXCPU};
// Those of a fault (or of abort()): after the clean-up they act as they would, so that a
// core dump still tells what happened.
constexpr int kFaultSignals[] = {SIGSYS, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};

// The handlers do the clean-up themselves rather than setting a flag for later: the flag
// would be missed by a write that starts just after it was checked and then blocks on a
// full pipe. unlinkat, sigaction, raise and _exit are safe to call here.
extern "C" void endProgram(int signal) {
    removeNamedTemporaryFiles();
    // Once the output has replaced its target, the run has done its work.
    ::_exit(runOutputInPlace() ? 0 : 128 + signal);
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

// Installs `handler` for each signal that still has its own action, or for `unlessIgnored`
// also one that has another handler.
void handle(std::span<const int> signals, void (*handler)(int), bool unlessIgnored) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or open is interrupted at once
    for (int const signal : signals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN ||
            (!unlessIgnored && previous.sa_handler != SIG_DFL)) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

std::vector<int> realTimeSignals() {
    std::vector<int> signals;
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

}  // namespace

void endOnSignals() {
    handle(kEndingSignals, endProgram, true);
    handle(realTimeSignals(), endProgram, true);
    handle(kFaultSignals, endAsTheSignalWould, false);
}

void removeTemporaryFilesOnSignals() {
    handle(kEndingSignals, endAsTheSignalWould, true);
    handle(realTimeSignals(), endAsTheSignalWould, true);
    handle(kFaultSignals, endAsTheSignalWould, false);
}

}  // namespace lumvex
