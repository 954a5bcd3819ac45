#pragma once

#include <QObject>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>

#include "base/task_control.h"

namespace lumvex {

// Work of a document window on a thread of its own, so that the window stays responsive
// however long the work takes: the thread, the stop request that the work looks at
// between its steps (and that ends its waits), how far it has come, and its end, told on
// the window's thread as `finished`. Dropping it asks the work to stop and waits for it:
// whatever the work holds must outlive it.
class BackgroundTask final : public QObject {
    Q_OBJECT

  public:
    // `units`: all the work there is, in the units the work counts as done.
    explicit BackgroundTask(std::size_t units, QObject* parent = nullptr);
    ~BackgroundTask() override;

    // Runs `work` on the thread; `finished` comes on this object's thread once it returned.
    void start(std::function<void(TaskControl&)> work);
    // The work stops at its next look at the request; `finished` comes all the same.
    void requestStop() { control.requestStop(); }
    bool stopRequested() const { return control.stopRequested(); }
    // From 0 to 1, how much of the work is done.
    double progress() const;
    // Waits up to `patience` for the work to return. True when it has: what it made is to
    // be taken at once, and `finished` will not come.
    bool finishWithin(std::chrono::milliseconds patience);

  signals:
    void finished();

  private:
    void join();

    TaskControl control;
    std::size_t total;
    std::future<void> returned;  // ready once the work has returned
    std::thread worker;
    bool told = false;  // on this object's thread: `finished` went out, or was not to
};

}  // namespace lumvex
