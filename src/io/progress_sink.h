#pragma once

#include <cstdint>

namespace lumvex {

// Takes the share of the file read so far, 0 (empty) to 100 (full).
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void setProgress(std::int32_t position) = 0;
};

// For callers that show no progress.
class NullProgress final : public ProgressSink {
  public:
    void setProgress(std::int32_t) override {}
};

}  // namespace lumvex
