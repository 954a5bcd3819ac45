#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lumvex::testing {

// How the tool is started: each field changes one thing about the child process.
struct ToolSetup {
    bool unprivileged = false;  // drop root's rights (uid and gid 65534) first
    int umask = 022;
    long fileSizeLimit = -1;  // bytes, as `ulimit -f`; -1 for none
    std::string stdoutPath;   // empty: captured; otherwise opened with stdoutFlags
    int stdoutFlags = 0;
    bool closeStdout = false;
    int stdoutDescriptor = -1;  // a descriptor of the caller's to use as standard output
};

struct ToolRun {
    int exitCode = -1;  // -1 when the tool did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// The tool, started as a child process.
class ToolProcess {
  public:
    ToolProcess(const std::vector<std::string>& arguments, const ToolSetup& setup = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return child; }
    // Waits for the end and collects what the tool wrote; gives up (and kills) after
    // `limit`, reporting exitCode -1 and signal SIGKILL.
    ToolRun wait(std::chrono::milliseconds limit = std::chrono::seconds(60));

  private:
    pid_t child = -1;
    int out = -1;
    int err = -1;
};

ToolRun runTool(const std::vector<std::string>& arguments, const ToolSetup& setup = {});

// Polls `condition` until it holds or `limit` passes.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace lumvex::testing
