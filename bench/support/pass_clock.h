#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace lumvex::bench {

// The longest time between two event passes, to the millisecond: a timer that is due
// every millisecond fires in each pass (one due at once would keep a core busy).
class PassClock {
  public:
    using Clock = std::chrono::steady_clock;

    PassClock() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto const now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
        });
        last = Clock::now();
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(1);
    }
    // Between passes that came.
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest).count(); }
    // Up to now: a pass that has not come yet counts too.
    double longestUpToNowMs() const {
        return std::chrono::duration<double, std::milli>(std::max(longest, Clock::now() - last))
            .count();
    }

  private:
    QTimer timer;
    Clock::time_point last;
    Clock::duration longest{};
};

}  // namespace lumvex::bench
