#pragma once

#include <cmath>
#include <cstdint>

#include "io/progress_sink.h"

namespace lumvex {

// The share of the file read once the byte at the 1-based `position` is handled:
// 100 / (length / position) in double precision, rounded half to even. The order of
// the divisions matters at the halfway points (length 200, position 11 gives 5, not 6).
// A file that grew or shrank since its length was taken stays within 0..100, and a
// length of 0 gives 100 rather than a division by zero.
inline std::int32_t progressAt(std::int64_t length, std::int64_t position) {
    double const share = 100.0 / (static_cast<double>(length) / static_cast<double>(position));
    if (!(share < 100.0)) {
        return 100;  // also catches the infinity of a zero length
    }
    return static_cast<std::int32_t>(std::nearbyint(share));
}

// Passes a position on only when it differs from the one passed last, so the bar is
// not repainted for nothing.
class ChangedProgressOnly final : public ProgressSink {
  public:
    explicit ChangedProgressOnly(ProgressSink& target) : sink(target) {}

    void setProgress(std::int32_t position) override {
        if (!hasShown || shown != position) {
            sink.setProgress(position);
            shown = position;
            hasShown = true;
        }
    }

  private:
    ProgressSink& sink;
    std::int32_t shown = 0;
    bool hasShown = false;
};

}  // namespace lumvex
