#pragma once

#include <filesystem>

#include "base/atomic_file.h"

namespace lumvex {

// For a tool: from now on, each signal that would end the program and can be caught (on
// POSIX HUP, INT, QUIT, TERM, USR1, USR2, ALRM and XFSZ; on Windows Strg+C, Strg+Pause and
// TERM) ends it at once with the exit status 128 + the signal's number, after removing
// the temporary files that `SignalCleanup`s name. A signal ignored when the program
// started (nohup, a background job) stays ignored.
void endOnSignals();

#if !defined(_WIN32)
// For the window: HUP, INT and TERM end the program just as they would without a
// handler (the signal's own action, taken again), only first removing the temporary
// files that `SignalCleanup`s name. A signal ignored when the program started stays
// ignored. (On Windows the window's files are written by Word.)
void removeTemporaryFilesOnSignals();
#endif

// Names the temporary file of one AtomicFile to the signal handlers while it may exist.
// Files written at the same time on other threads each have a SignalCleanup of their
// own; a few at once are named, beyond that a file is written but not named.
class SignalCleanup final : public TemporaryFileWatch {
  public:
    SignalCleanup() = default;
    ~SignalCleanup() override;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    void creating() override;
    void created(const std::filesystem::path& temporary) override;
    void gone() override;

  private:
    int slot = -1;  // where the handlers find the name; -1 while none is held
};

}  // namespace lumvex
