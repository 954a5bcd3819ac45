#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "qt/document_window/background_task.h"
#include "qt/document_window/find_replace_dialog.h"
#include "text/text_search.h"
#include "text/text_snapshot.h"

namespace lumvex {

// One search of a document, or the making of "Alle ersetzen"'s result, in the
// background, from a snapshot of the text taken when it began: the window stays
// responsive however long it takes. The window waits a moment for it and takes a quick
// result at once; a longer one arrives when its task has finished.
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

    void start();
    // Its progress, "Abbrechen" (which stops within a window of the text and drops the
    // result) and its end. Dropping the search stops it likewise.
    BackgroundTask& task() { return running; }
    const SearchRequest& request() const { return asked; }
    Kind kind() const { return what; }
    // The result, once the task has finished.
    Result takeResult() { return std::move(result); }

  private:
    void run(TaskControl& control);

    TextSnapshot text;
    SearchRequest asked;
    Kind what;
    std::size_t from;
    std::u16string needle;
    std::u16string with;
    std::unique_ptr<CharacterClasses> classes;  // the request's, for as long as this runs
    Result result;                              // set by the work

    BackgroundTask running;  // last: it stops and waits for the work before the rest goes
};

}  // namespace lumvex
