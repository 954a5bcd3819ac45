#pragma once

#include <atomic>
#include <cstddef>
#include <stop_token>

namespace lumvex {

// What work on another thread shares with the thread that started it: the request to
// stop, which the work looks at between steps and which ends its waits, and how far it
// has come, in units of the work's own choosing.
class TaskControl {
  public:
    void requestStop() { source.request_stop(); }
    bool stopRequested() const { return source.stop_requested(); }
    // For a wait that a stop request is to end.
    std::stop_token stopToken() const { return source.get_token(); }

    std::size_t unitsDone() const { return done.load(std::memory_order_relaxed); }
    void setUnitsDone(std::size_t units) { done.store(units, std::memory_order_relaxed); }
    void addUnitsDone(std::size_t units) { done.fetch_add(units, std::memory_order_relaxed); }

  private:
    std::stop_source source;
    std::atomic<std::size_t> done{0};
};

}  // namespace lumvex
