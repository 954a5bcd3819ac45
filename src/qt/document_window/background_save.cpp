#include "qt/document_window/background_save.h"

#include <pthread.h>

#include <QFile>
#include <csignal>

#include "base/exit_signals.h"

namespace lumvex {

BackgroundSave::BackgroundSave(TextSnapshot text, SaveTarget target, QObject* parent)
    : QObject(parent),
      text(std::move(text)),
      where(std::move(target)),
      running(this->text.size()) {}

void BackgroundSave::start() {
    running.start([this](TaskControl& control) { run(control); });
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

// On the worker thread. Whether to go on when the format cannot hold every character:
// the window asks, on its own thread; a stop meanwhile counts as "no".
bool BackgroundSave::allowedToWrite(TaskControl& control) {
    auto const lost = countUnsavable(text, where.format);
    if (lost == 0) {
        return true;
    }
    QMetaObject::invokeMethod(
        this, [this, lost] { emit unsavableFound(lost); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    return answered.wait(lock, control.stopToken(), [this] { return saveAnyway.has_value(); }) &&
           *saveAnyway;
}

// On the worker thread.
void BackgroundSave::run(TaskControl& control) {
    // A pipe whose reader went away fails the save instead of ending the program: the
    // signal stays pending on this thread, which ends with the save.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    if (!allowedToWrite(control) || control.stopRequested()) {
        return;
    }
    // What ends a save early is a stop when one was asked for, else a failure.
    auto const failed = [&](Status status) {
        if (!control.stopRequested()) {
            result = Outcome::Failed;
            failure = std::move(status);
        }
    };
    // The program ended by a signal meanwhile takes the temporary file with it.
    SignalCleanup cleanup;
    // The name's bytes as the file system has them, which need not be UTF-8.
    AtomicFile file(QFile::encodeName(QString::fromStdString(where.path)).toStdString(), &cleanup);
    // A stop also ends a wait for a pipe's reader, which may never come.
    file.stopWaitingWhen(control.stopToken());
    if (auto status = file.open(); !status) {
        failed(std::move(status));
        return;
    }
    auto written = writeSnapshot(text, where.format, file, control);
    if (!written.status) {
        failed(std::move(written.status));
    } else if (written.cancelled) {
        return;  // dropping the file removes what was written
    } else if (auto status = file.commit(); !status) {
        result = Outcome::Failed;
        failure = std::move(status);
    } else {
        result = Outcome::Saved;
    }
}

}  // namespace lumvex
