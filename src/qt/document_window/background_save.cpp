#include "qt/document_window/background_save.h"

#include <pthread.h>

#include <QFile>
#include <csignal>

#include "base/exit_signals.h"

namespace lumvex {

BackgroundSave::BackgroundSave(TextSnapshot text, SaveTarget target, QObject* parent)
    : QObject(parent), text(std::move(text)), where(std::move(target)) {}

BackgroundSave::~BackgroundSave() {
    answer(false);
    if (worker.joinable()) {
        worker.join();
    }
}

void BackgroundSave::start() {
    worker = std::thread([this] { run(); });
}

void BackgroundSave::cancel() {
    control.cancelled.store(true, std::memory_order_relaxed);
    answer(false);
}

void BackgroundSave::answer(bool anyway) {
    {
        std::lock_guard const lock(mutex);
        if (!saveAnyway) {
            saveAnyway = anyway;
        }
    }
    answered.notify_all();
}

double BackgroundSave::progress() const {
    auto const total = text.size();
    return total == 0 ? 0.0
                      : static_cast<double>(control.unitsDone.load(std::memory_order_relaxed)) /
                            static_cast<double>(total);
}

// On the worker thread. Everything it tells the window goes through the window's queue.
void BackgroundSave::run() {
    // A pipe whose reader went away fails the save instead of ending the program: the
    // signal stays pending on this thread, which ends with the save.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    if (auto const lost = countUnsavable(text, where.format); lost > 0) {
        QMetaObject::invokeMethod(
            this, [this, lost] { emit unsavableFound(lost); }, Qt::QueuedConnection);
        std::unique_lock lock(mutex);
        answered.wait(lock, [this] { return saveAnyway.has_value(); });
        if (!*saveAnyway) {
            lock.unlock();
            report(Outcome::Cancelled);
            return;
        }
    }
    if (control.cancelled.load(std::memory_order_relaxed)) {
        report(Outcome::Cancelled);
        return;
    }
    // The program ended by a signal meanwhile takes the temporary file with it.
    SignalCleanup cleanup;
    // The name's bytes as the file system has them, which need not be UTF-8.
    AtomicFile file(QFile::encodeName(QString::fromStdString(where.path)).toStdString(), &cleanup);
    // "Abbrechen" also ends a wait for a pipe's reader, which may never come.
    file.stopWaitingWhen(control.cancelled);
    auto const cancelled = [this] { return control.cancelled.load(std::memory_order_relaxed); };
    if (auto status = file.open(); !status) {
        report(cancelled() ? Outcome::Cancelled : Outcome::Failed, std::move(status));
        return;
    }
    auto written = writeSnapshot(text, where.format, file, control);
    if (!written.status) {
        report(cancelled() ? Outcome::Cancelled : Outcome::Failed, std::move(written.status));
    } else if (written.cancelled) {
        report(Outcome::Cancelled);  // dropping the file removes what was written
    } else if (auto status = file.commit(); !status) {
        report(Outcome::Failed, std::move(status));
    } else {
        report(Outcome::Saved);
    }
}

void BackgroundSave::report(Outcome outcome, Status status) {
    QMetaObject::invokeMethod(
        this,
        [this, outcome, status = std::move(status)] {
            result = outcome;
            failure = status;
            ended = true;
            if (worker.joinable()) {
                worker.join();  // it has nothing left to do but return
            }
            emit finished();
        },
        Qt::QueuedConnection);
}

}  // namespace lumvex
