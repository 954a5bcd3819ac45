#pragma once

#include <filesystem>

#include "shared/atomic_file.h"

namespace lumvex::cli {

// From now on, each signal that would end the program and can be caught (on POSIX HUP,
// INT, QUIT, TERM, USR1, USR2, ALRM and XFSZ; on Windows Strg+C, Strg+Pause and TERM)
// ends it at once with the exit status 128 + the signal's number, after removing the
// temporary output file that `SignalCleanup` names. A signal ignored when the program
// started (nohup, a background job) stays ignored.
void endOnSignals();

// Names the temporary file of an AtomicFile to the signal handler while it exists.
// One at a time: the tool writes one file.
class SignalCleanup final : public TemporaryFileWatch {
  public:
    void created(const std::filesystem::path& temporary) override;
    void gone() override;
};

}  // namespace lumvex::cli
