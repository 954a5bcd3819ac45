// Signals that end `lumvex-extract` while it writes: the earlier output stays, the
// temporary file goes, and the exit status tells which signal it was.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <vector>

#include "base/atomic_file.h"
#include "base/exit_signals.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "tool_process.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> leftovers(const fs::path& folder) {
    std::vector<fs::path> found;
    for (auto const& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".lumvex-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Zeros that the tool copies as they are: seconds of writing, no disk space to make.
void makeBigInput(const TempDir& dir) {
    int const fd = ::open((dir.path() / "big.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
    ::close(fd);
}

std::vector<std::string> copyAll(std::vector<std::string> tail) {
    std::vector<std::string> arguments = {"--all-bytes", "--keep-footer", "--encoding", "ansi"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    return arguments;
}

// Whether the process has a handler for `signal` yet, from what the kernel shows.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:")) {
            auto const mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

struct SignalRow {
    const char* name;
    int signal;
};

constexpr SignalRow kEndingSignals[] = {
    {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"TERM", SIGTERM},
    {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},
};

// Signals whose own action ends the program too, less often met.
const std::vector<SignalRow> kOtherEndingSignals = {
    {"PIPE", SIGPIPE},         {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},     {"IO", SIGIO},
    {"PWR", SIGPWR},           {"XCPU", SIGXCPU},     {"STKFLT", SIGSTKFLT}, {"RTMIN", SIGRTMIN},
    {"RTMIN+7", SIGRTMIN + 7}, {"RTMAX", SIGRTMAX},
};

// Stops the tool once its temporary file holds text, so the signal is sure to arrive
// in the middle of writing; returns the temporary file.
fs::path stopWhileWriting(const TempDir& dir, ToolProcess& tool) {
    fs::path temporary;
    EXPECT_TRUE(waitFor([&] {
        auto const found = leftovers(dir.path());
        std::error_code ignored;
        if (found.size() == 1 && fs::file_size(found[0], ignored) > 0) {
            temporary = found[0];
            return true;
        }
        return false;
    }));
    ::kill(tool.pid(), SIGSTOP);
    EXPECT_TRUE(fs::exists(temporary)) << "the tool was still writing";
    return temporary;
}

TEST(Signals, EachEndingSignalRemovesTheTemporaryFileAndKeepsTheEarlierOutput) {
    for (auto const& row : kEndingSignals) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        makeBigInput(dir);
        dir.write("out.txt", "earlier");
        ToolProcess tool(copyAll({"-o", "out.txt", "big.bin"}));
        stopWhileWriting(dir, tool);
        ::kill(tool.pid(), row.signal);
        ::kill(tool.pid(), SIGCONT);
        auto const run = tool.wait();
        EXPECT_EQ(run.exitCode, 128 + row.signal) << "ended by signal " << run.signal;
        EXPECT_EQ(fileBytes("out.txt"), "earlier");
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

TEST(Signals, EveryOtherCatchableSignalThatEndsTheToolRemovesTheTemporaryFile) {
    struct Row {
        SignalRow signal;
        bool fault;  // ends as the signal would, core dump included, after the clean-up
    };
    std::vector<Row> rows;
    for (auto const& signal : kOtherEndingSignals) {
        rows.push_back({signal, false});
    }
    rows.push_back({{"SYS", SIGSYS}, true});
    rows.push_back({{"ABRT", SIGABRT}, true});
    for (auto const& row : rows) {
        SCOPED_TRACE(row.signal.name);
        TempDir dir;
        makeBigInput(dir);
        dir.write("out.txt", "earlier");
        ToolProcess tool(copyAll({"-o", "out.txt", "big.bin"}));
        stopWhileWriting(dir, tool);
        ::kill(tool.pid(), row.signal.signal);
        ::kill(tool.pid(), SIGCONT);
        auto const run = tool.wait();
        if (row.fault) {
            EXPECT_EQ(run.signal, row.signal.signal) << "exit status " << run.exitCode;
        } else {
            EXPECT_EQ(run.exitCode, 128 + row.signal.signal) << "ended by signal " << run.signal;
        }
        EXPECT_EQ(fileBytes("out.txt"), "earlier");
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// The folder is renamed while the tool writes into it: the temporary file goes from the
// folder where it now is, through the descriptor the tool holds, not by its old path.
TEST(Signals, TemporaryFileGoesFromAFolderRenamedMeanwhile) {
    TempDir dir;
    makeBigInput(dir);
    fs::create_directory("sub");
    dir.write("sub/out.txt", "earlier");
    ToolProcess tool(copyAll({"-o", "sub/out.txt", "big.bin"}));
    ASSERT_TRUE(waitFor([&] { return leftovers(dir.path() / "sub").size() == 1; }));
    ::kill(tool.pid(), SIGSTOP);
    fs::rename("sub", "moved");
    ::kill(tool.pid(), SIGTERM);
    ::kill(tool.pid(), SIGCONT);
    auto const run = tool.wait();
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    EXPECT_EQ(fileBytes("moved/out.txt"), "earlier");
    EXPECT_TRUE(leftovers(dir.path() / "moved").empty());
}

// A signal after the new file took its place does not make the run look failed: the file
// is complete. Before that, it is a failure, and the earlier file stays. Files that are
// not the run's output (the window's) leave the status to the signal.
TEST(Signals, StatusAfterTheOutputIsInPlaceIsSuccess) {
    struct Row {
        const char* name;
        SignalCleanup::Role role;
        bool commit;
        int status;
        const char* content;
    };
    Row const rows[] = {
        {"the run's output, replaced", SignalCleanup::Role::EndsTheRun, true, 0, "new"},
        {"the run's output, not yet", SignalCleanup::Role::EndsTheRun, false, 128 + SIGTERM,
         "earlier"},
        {"another file, replaced", SignalCleanup::Role::OneOfMany, true, 128 + SIGTERM, "new"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.write("out.txt", "earlier");
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            endOnSignals();
            SignalCleanup cleanup(row.role);
            AtomicFile file("out.txt", &cleanup);
            if (!file.open().ok() || !file.write("new").ok() ||
                (row.commit && !file.commit().ok())) {
                ::_exit(1);
            }
            ::raise(SIGTERM);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.status) << status;
        EXPECT_EQ(fileBytes("out.txt"), row.content);
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// `ulimit -f`: the write past the limit raises SIGXFSZ.
TEST(Signals, FileSizeLimitRemovesTheTemporaryFile) {
    TempDir dir;
    makeBigInput(dir);
    dir.write("out.txt", "earlier");
    ToolSetup limited;
    limited.fileSizeLimit = 3 << 20;
    auto const run = runTool(copyAll({"-o", "out.txt", "big.bin"}), limited);
    EXPECT_EQ(run.exitCode, 128 + SIGXFSZ) << "ended by signal " << run.signal;
    EXPECT_EQ(fileBytes("out.txt"), "earlier");
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// KILL cannot be caught. What stays is the earlier file and a temporary file whose
// name says what it is.
TEST(Signals, KillLeavesTheEarlierOutputAndARecognisableTemporaryFile) {
    TempDir dir;
    makeBigInput(dir);
    dir.write("out.txt", "earlier");
    ToolProcess tool(copyAll({"-o", "out.txt", "big.bin"}));
    auto const temporary = stopWhileWriting(dir, tool);
    ::kill(tool.pid(), SIGKILL);
    auto const run = tool.wait();
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_EQ(fileBytes("out.txt"), "earlier");
    auto const left = leftovers(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], temporary);
    auto const name = temporary.filename().string();
    EXPECT_TRUE(name.starts_with(".lumvex-") && name.ends_with(".tmp")) << name;
    EXPECT_LE(name.size(), 20u);
}

// Standard output is a pipe that nobody reads: the tool sits in write() until a signal
// interrupts it.
TEST(Signals, BlockedWritesAreInterrupted) {
    for (auto const& row : {kEndingSignals[1], kEndingSignals[3], kEndingSignals[0]}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        makeBigInput(dir);
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        ToolSetup intoPipe;
        intoPipe.stdoutDescriptor = pipeEnds[1];
        ToolProcess tool(copyAll({"big.bin"}), intoPipe);
        ::close(pipeEnds[1]);
        int const capacity = ::fcntl(pipeEnds[0], F_GETPIPE_SZ);
        EXPECT_TRUE(waitFor([&] {
            int queued = 0;
            return ::ioctl(pipeEnds[0], FIONREAD, &queued) == 0 && queued >= capacity;
        })) << "the pipe fills up";
        ::kill(tool.pid(), row.signal);
        auto const run = tool.wait();
        ::close(pipeEnds[0]);
        EXPECT_EQ(run.exitCode, 128 + row.signal) << "ended by signal " << run.signal;
    }
}

// Opening a FIFO without a reader blocks; a signal still ends the tool.
TEST(Signals, BlockedOpenOfAFifoIsInterrupted) {
    TempDir dir;
    dir.write("in.bin", "x");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ToolProcess tool({"-o", "pipe", "in.bin"});
    EXPECT_TRUE(waitFor([&] { return catches(tool.pid(), SIGTERM); }));
    ::kill(tool.pid(), SIGTERM);
    auto const run = tool.wait();
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << "ended by signal " << run.signal;
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// Files written side by side, as document windows save them: each one that is still being
// written goes, whichever finished or gave up before.
TEST(Signals, EveryFileStillBeingWrittenIsRemoved) {
    TempDir dir;
    for (auto const* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        dir.write(name, "earlier");
    }
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        endOnSignals();
        SignalCleanup forA, forB, forC, forD;
        {
            AtomicFile done("a.txt", &forA);
            AtomicFile dropped("b.txt", &forB);
            bool const ok = done.open().ok() && done.write("new").ok() && done.commit().ok() &&
                            dropped.open().ok();
            if (!ok) {
                ::_exit(1);
            }
        }
        AtomicFile c("c.txt", &forC);
        AtomicFile d("d.txt", &forD);
        if (!c.open().ok() || !d.open().ok() || !c.write("half").ok()) {
            ::_exit(1);
        }
        ::raise(SIGTERM);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    EXPECT_EQ(fileBytes("a.txt"), "new");
    for (auto const* name : {"b.txt", "c.txt", "d.txt"}) {
        EXPECT_EQ(fileBytes(name), "earlier") << name;
    }
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

}  // namespace
}  // namespace lumvex::testing
