/*
 * Runs one piece of work on its own thread and reports its end on the object's thread. A promise
 * that is set when the work returns lets finishWithin wait briefly. Otherwise a queued call joins
 * the thread and emits finished. told keeps finished from going out once finishWithin has claimed
 * the result.
 */
#include "qt/document_window/background_task.h"

#include <utility>

namespace lumvex {

BackgroundTask::BackgroundTask(std::size_t units, QObject* parent)
    : QObject(parent), total(units) {}

BackgroundTask::~BackgroundTask() {
    // Asking the work to stop first lets it return early, so the join need not wait for all of it.
    control.requestStop();
    join();
}

void BackgroundTask::start(std::function<void(TaskControl&)> work) {
    std::promise<void> done;
    returned = done.get_future();
    worker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work(control);
        done.set_value();
        // Through the queue of this object's thread; dropped with the object if it goes
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                join();  // it has nothing left to do but return
                if (!std::exchange(told, true)) {
                    emit finished();
                }
            },
            Qt::QueuedConnection);
    });
}

double BackgroundTask::progress() const {
    // With a total of 0, progress is 0 instead of a division by zero.
    return total == 0 ? 0.0 : static_cast<double>(control.unitsDone()) / static_cast<double>(total);
}

bool BackgroundTask::finishWithin(std::chrono::milliseconds patience) {
    // returned is invalid before start, so a task that never started never counts as finished.
    if (!returned.valid() || returned.wait_for(patience) != std::future_status::ready) {
        return false;
    }
    join();
    told = true;
    return true;
}

void BackgroundTask::join() {
    if (worker.joinable()) {
        worker.join();
    }
}

}  // namespace lumvex
