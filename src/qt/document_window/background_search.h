#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "qt/document_window/find_replace_dialog.h"
#include "text/text_search.h"
#include "text/text_snapshot.h"

namespace lumvex {

// One search of a document, or the making of "Alle ersetzen"'s result, on a thread of
// its own, from a snapshot of the text taken when it began: the window stays responsive
// however long it takes. The window waits a moment for it and takes a quick result at
// once; a longer one arrives as `finished`.
class BackgroundSearch final : public QObject {
    Q_OBJECT

  public:
    enum class Kind { Find, ReplaceAll };

    struct Result {
        std::optional<std::size_t> found;  // Find: where the match starts
        bool wrapped = false;              // Find: found after going round the end
        ReplacedText replaced;             // ReplaceAll
        bool outOfMemory = false;
    };

    // A search from `from`, going round the end once; "Alle ersetzen" reads the whole text.
    BackgroundSearch(TextSnapshot text, const SearchRequest& request, Kind kind, std::size_t from,
                     QObject* parent = nullptr);
    // Stops the search and waits for its thread.
    ~BackgroundSearch() override;

    void start();
    // Waits up to `patience` for the search to end. True when it has: the result is then
    // to be taken at once, and `finished` will not come.
    bool finishWithin(std::chrono::milliseconds patience);
    // "Abbrechen": stops within a window of the text; the result is dropped.
    void cancel();
    bool wasCancelled() const { return control.stopped(); }

    // From 0 to 1, how much of the work is done.
    double progress() const;
    const SearchRequest& request() const { return asked; }
    Kind kind() const { return what; }
    // The result, once the search has ended.
    Result takeResult() { return std::move(result); }

  signals:
    void finished();

  private:
    void run();
    void joinWorker();

    TextSnapshot text;
    SearchRequest asked;
    Kind what;
    std::size_t from;
    std::u16string needle;
    std::u16string with;
    std::unique_ptr<CharacterClasses> classes;  // the request's, for as long as this runs
    SearchControl control;
    Result result;
    std::thread worker;

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;   // under `mutex`
    bool taken = false;  // on the window's thread: the result went out
};

}  // namespace lumvex
