#include "qt/document_window/background_search.h"

#include <new>

#include "qt/text_view/qt_strings.h"

namespace lumvex {

BackgroundSearch::BackgroundSearch(TextSnapshot text, const SearchRequest& request, Kind kind,
                                   std::size_t from, QObject* parent)
    : QObject(parent),
      text(std::move(text)),
      asked(request),
      what(kind),
      from(from),
      needle(toView(request.needle)),
      with(toView(request.replacement)) {
    if (request.options.classes) {
        classes = std::make_unique<CharacterClasses>(*request.options.classes);
        asked.options.classes = classes.get();
    }
}

BackgroundSearch::~BackgroundSearch() {
    control.cancelled.store(true, std::memory_order_relaxed);
    joinWorker();
}

void BackgroundSearch::start() {
    worker = std::thread([this] { run(); });
}

bool BackgroundSearch::finishWithin(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, patience, [this] { return done; })) {
        return false;
    }
    lock.unlock();
    joinWorker();
    taken = true;
    return true;
}

void BackgroundSearch::cancel() {
    control.cancelled.store(true, std::memory_order_relaxed);
}

double BackgroundSearch::progress() const {
    // Replacing reads the text once to find and once to copy it.
    auto const total = static_cast<double>(text.size()) * (what == Kind::ReplaceAll ? 2 : 1);
    return total == 0
               ? 0.0
               : static_cast<double>(control.unitsDone.load(std::memory_order_relaxed)) / total;
}

// On the worker thread. It tells the window through the window's queue.
void BackgroundSearch::run() {
    auto const& options = asked.options;
    try {
        if (what == Kind::Find) {
            result.found = findText(text, needle, from, options, &control);
            if (!result.found && !control.stopped()) {
                result.found =
                    findText(text, needle, options.backward ? text.size() : 0, options, &control);
                result.wrapped = true;
            }
        } else {
            result.replaced = replaceAllIn(text, needle, with, options, &control);
        }
    } catch (const std::bad_alloc&) {
        result = {};
        result.outOfMemory = true;
    }
    {
        std::lock_guard const lock(mutex);
        done = true;
    }
    ended.notify_all();
    QMetaObject::invokeMethod(
        this,
        [this] {
            joinWorker();
            if (!std::exchange(taken, true)) {
                emit finished();
            }
        },
        Qt::QueuedConnection);
}

void BackgroundSearch::joinWorker() {
    if (worker.joinable()) {
        worker.join();
    }
}

}  // namespace lumvex
