/*
 * Tests progressAt, which turns a file length and read position into a percentage, against
 * hand-picked cases. Also tests ChangedProgressOnly, which passes on to its ProgressSink only
 * values that differ from the last one.
 */
#include "io/progress.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace lumvex {
namespace {

struct ProgressCase {
    const char* name;
    std::int64_t length;
    std::int64_t position;
    std::int32_t expected;
};

// Covers half-to-even rounding, positions beyond the length, a zero length and values past 32
// bits. For example, 3 of 200 is 1.5 percent and gives 2, while 5 of 200 is 2.5 percent and also
// gives 2.
TEST(ProgressAt, FollowsTheDivisionOrderAndRoundsHalfToEven) {
    static constexpr std::array kCases = std::to_array<ProgressCase>({
        {"first byte of 200", 200, 1, 0},
        {"1.5 rounds to even 2", 200, 3, 2},
        {"2.5 rounds to even 2", 200, 5, 2},
        {"3.5 rounds to even 4", 200, 7, 4},
        {"5.5 lies a hair below half: 5", 200, 11, 5},
        {"last byte", 200, 200, 100},
        {"header skipped, half way", 2 * 1537, 1537, 50},
        {"single byte after the header", 1537, 1537, 100},
        {"file grew beyond its length", 100, 250, 100},
        {"file was empty when opened", 0, 1, 100},
        {"past 2 GiB", std::int64_t{1} << 32, std::int64_t{1} << 31, 50},
        {"huge file, first byte", std::numeric_limits<std::int64_t>::max() / 2, 1, 0},
    });
    for (auto const& c : kCases) {
        EXPECT_EQ(progressAt(c.length, c.position), c.expected) << c.name;
    }
}

// Records every value it receives, in order, so the test sees exactly which ones got through.
class Recorder final : public ProgressSink {
  public:
    void setProgress(std::int32_t position) override { values.push_back(position); }
    std::vector<std::int32_t> values;
};

TEST(ChangedProgressOnly, PassesOnTheFirstValueAndEveryChange) {
    Recorder recorder;
    ChangedProgressOnly changed(recorder);
    // From 0, 0, 3, 3, 3, 7, 0, 0 the first 0 passes, then each change: 3, 7, and the return to 0.
    for (int value : {0, 0, 3, 3, 3, 7, 0, 0}) {
        changed.setProgress(value);
    }
    EXPECT_EQ(recorder.values, (std::vector<std::int32_t>{0, 3, 7, 0}));
}

}  // namespace
}  // namespace lumvex
