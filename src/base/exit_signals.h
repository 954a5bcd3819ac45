#pragma once

#include <filesystem>

#include "base/atomic_file.h"

namespace lumvex {

// For a tool: from now on, each signal that would end the program and can be caught (on
// POSIX HUP, INT, QUIT, TERM, USR1, USR2, ALRM, XFSZ, PIPE, VTALRM, PROF, IO, PWR, XCPU,
// STKFLT and the real-time signals; on Windows Strg+C, Strg+Pause and TERM) ends it at
// once with the exit status 128 + the signal's number, after removing the temporary
// files that `SignalCleanup`s name; once the file of a `SignalCleanup` made with
// `EndsTheRun` has replaced its target, with 0: the run's work is done. (On POSIX the
// signals of a fault, SYS, ABRT, BUS, FPE, ILL, SEGV and TRAP, remove the files and then
// act as they would, core dump included.) A signal ignored when the program started
// (nohup, a background job) stays ignored, and so does a fault signal that another
// handler (a sanitizer's) took already.
void endOnSignals();

#if !defined(_WIN32)
// For the window: every signal that would end the program and can be caught (those of
// `endOnSignals`) ends it just as it would without a handler (the signal's own action,
// taken again), only first removing the temporary files that `SignalCleanup`s name. A
// signal ignored when the program started stays ignored. (On Windows the window's files
// are written by Word.)
void removeTemporaryFilesOnSignals();
#endif

// Names the temporary file of one AtomicFile to the signal handlers while it may exist.
// Files written at the same time on other threads each have a SignalCleanup of their
// own; a few at once are named, beyond that a file is written but not named.
class SignalCleanup final : public TemporaryFileWatch {
  public:
    // Whether the file is the run's output: once it has replaced its target, a signal no
    // longer makes the run look failed (see `endOnSignals`).
    enum class Role { OneOfMany, EndsTheRun };

    explicit SignalCleanup(Role role = Role::OneOfMany) : role(role) {}
    ~SignalCleanup() override;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    void creating() override;
    void created(const std::filesystem::path& temporary) override;
    void createdAt(int folder, const std::filesystem::path& leaf,
                   const std::filesystem::path& temporary) override;
    void gone() override;
    void replaced() override;

  private:
    void name(int folder, const std::filesystem::path& file);

    Role role;
    int slot = -1;  // where the handlers find the name; -1 while none is held
};

}  // namespace lumvex
