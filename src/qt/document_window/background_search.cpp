/*
 * Runs a Find or Replace All over a text snapshot on a BackgroundTask thread and leaves the
 * outcome in result. If a Find from `from` fails and was not stopped, it searches once more from
 * the start, or from the end when searching backward.
 */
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
      with(toView(request.replacement)),
      // Replacing reads the text once to find and once to copy it.
      running(this->text.size() * (kind == Kind::ReplaceAll ? 2 : 1)) {
    if (request.options.classes) {
        // The copy is put into asked, so the search does not depend on the caller's classes
        // outliving it.
        classes = std::make_unique<CharacterClasses>(*request.options.classes);
        asked.options.classes = classes.get();
    }
}

void BackgroundSearch::start() {
    running.start([this](TaskControl& control) { run(control); });
}

// On the worker thread.
void BackgroundSearch::run(TaskControl& control) {
    auto const& options = asked.options;
    try {
        if (what == Kind::Find) {
            result.found = findText(text, needle, from, options, &control);
            if (!result.found && !control.stopRequested()) {
                result.found =
                    findText(text, needle, options.backward ? text.size() : 0, options, &control);
                // wrapped is set even when the second search also finds nothing.
                result.wrapped = true;
            }
        } else {
            result.replaced = replaceAllIn(text, needle, with, options, &control);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory drops any partial result.
        result = {};
        result.outOfMemory = true;
    }
}

}  // namespace lumvex
