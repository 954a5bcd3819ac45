#pragma once

#include <chrono>
#include <string>

#include "io/progress_sink.h"

namespace lumvex::cli {

// A progress line on standard error, shown only on a terminal and only once the work
// has taken longer than a moment, so short runs and pipes stay quiet.
class TerminalProgress final : public ProgressSink {
  public:
    explicit TerminalProgress(const std::string& fileName);
    ~TerminalProgress() override;

    void setProgress(std::int32_t position) override;
    // Clears the line, so that whatever is written next starts a line of its own.
    void finish();

  private:
    std::string fileName;
    std::chrono::steady_clock::time_point started;
    bool onTerminal;
    std::size_t shownWidth = 0;  // characters on the line now; 0 while nothing is shown
};

}  // namespace lumvex::cli
