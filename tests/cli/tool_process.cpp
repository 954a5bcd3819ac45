/*
 * Starts the extract tool as a forked child whose standard output and error go to anonymous
 * in-memory files, then collects its exit status and what it wrote. The constructor forks, and the
 * child resets its signal mask and handlers, wires standard output as ToolSetup asks, applies
 * umask, a file size limit and an optional drop to uid and gid 65534, and then execs
 * LUMVEX_EXTRACT_TOOL. wait polls through waitFor, kills the tool on timeout, and reads both
 * captures from their start. The destructor kills and reaps a child that wait has not reaped, then
 * closes both captures.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace lumvex::testing {
namespace {

// Captures live in memory, so the folder under test holds only what the tool made.
int captureFile(const char* name) {
    // Close-on-exec drops these descriptors in the tool itself; it still gets the captures because
    // dup2 onto 1 and 2 makes copies that lack the flag.
    return ::memfd_create(name, MFD_CLOEXEC);
}

std::string readAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (;;) {
        auto const got = ::read(fd, buffer, sizeof buffer);
        // End of file and read errors both end the loop with what has been read so far.
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

[[noreturn]] void startTool(const std::vector<std::string>& arguments, const ToolSetup& setup,
                            int out, int err) {
    // Signals that the test runner may ignore or block must reach the tool as usual.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Signals that cannot be reset, such as SIGKILL and SIGSTOP, only make the call fail, and that
    // is ignored.
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
    // Order of precedence: closeStdout, then stdoutDescriptor, then stdoutPath, then the capture.
    if (setup.closeStdout) {
        ::close(STDOUT_FILENO);
    } else if (setup.stdoutDescriptor >= 0) {
        ::dup2(setup.stdoutDescriptor, STDOUT_FILENO);
    } else if (!setup.stdoutPath.empty()) {
        int const fd = ::open(setup.stdoutPath.c_str(), setup.stdoutFlags, 0644);
        // Exit code 126 marks a failed setup in the child, apart from 127 for a failed exec.
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
            ::_exit(126);
        }
    } else {
        ::dup2(out, STDOUT_FILENO);
    }
    ::dup2(err, STDERR_FILENO);
    ::umask(static_cast<mode_t>(setup.umask));
    // Soft and hard limits are set alike, so the tool cannot raise its own.
    if (setup.fileSizeLimit >= 0) {
        rlimit const limit{static_cast<rlim_t>(setup.fileSizeLimit),
                           static_cast<rlim_t>(setup.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The group is dropped first, because once the uid is no longer root setgid is refused; if
    // either drop fails, the child exits instead of running as root.
    if (setup.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        ::_exit(126);
    }
    std::vector<char*> argv;
    // execv takes non-const char pointers, so the program name and arguments are copied into
    // writable strings.
    std::string program = LUMVEX_EXTRACT_TOOL;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const ToolSetup& setup)
    : out(captureFile("tool.out")), err(captureFile("tool.err")) {
    child = ::fork();
    if (child == 0) {
        startTool(arguments, setup, out, err);
    }
}

ToolProcess::~ToolProcess() {
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(out);
    ::close(err);
}

ToolRun ToolProcess::wait(std::chrono::milliseconds limit) {
    ToolRun run;
    int status = 0;
    bool const ended = waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // The child is reaped by now, so the destructor must neither kill nor wait for it again.
    child = -1;
    // A status that is neither an exit nor a signal leaves exitCode at -1 and signal at 0.
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

ToolRun runTool(const std::vector<std::string>& arguments, const ToolSetup& setup) {
    return ToolProcess(arguments, setup).wait();
}

// The condition is tested before the deadline, so it is always evaluated at least once, even with
// a zero limit.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        // Polls every 200 microseconds between tests.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace lumvex::testing
