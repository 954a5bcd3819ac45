#include <csignal>
#include <cstdlib>

#include "base/console_win32.h"
#include "base/exit_signals.h"
#include "base/temporary_file_names.h"

namespace lumvex {
namespace {

// The console runs the handler on a thread of its own. _Exit skips the exit handlers, so
// the console is put back here.
extern "C" void endProgram(int signal) {
    removeNamedTemporaryFiles();
    restoreConsole();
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

}  // namespace lumvex
