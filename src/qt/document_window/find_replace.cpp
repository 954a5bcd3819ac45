#include "qt/document_window/find_replace.h"

#include <string_view>

#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"

namespace lumvex {
namespace {

bool selectionMatches(const TextView& view, const SearchRequest& request) {
    auto const needle = toView(request.needle);
    if (needle.empty() || view.selectionEnd() - view.selectionStart() != needle.size()) {
        return false;
    }
    auto options = request.options;
    options.backward = false;
    auto const found = findText(view.document(), needle, view.selectionStart(), options);
    return found && *found == view.selectionStart();
}

}  // namespace

FindOutcome findNext(TextView& view, const SearchRequest& request) {
    auto const needle = toView(request.needle);
    if (needle.empty()) {
        return FindOutcome::NotFound;
    }
    auto const& text = view.document();
    auto const& options = request.options;
    auto const from = options.backward ? view.selectionStart() : view.selectionEnd();
    auto outcome = FindOutcome::Found;
    auto found = findText(text, needle, from, options);
    if (!found) {
        found = findText(text, needle, options.backward ? text.size() : 0, options);
        outcome = FindOutcome::FoundAfterWrapping;
    }
    if (!found) {
        return FindOutcome::NotFound;
    }
    view.select(*found, *found + needle.size());
    return outcome;
}

FindOutcome replaceNext(TextView& view, const SearchRequest& request) {
    if (selectionMatches(view, request)) {
        auto const at = view.selectionStart();
        view.replaceText(at, view.selectionEnd() - at, toView(request.replacement));
        // Upward, the search goes on before the replaced text, downward after it.
        if (request.options.backward) {
            view.setCursorPosition(at);
        }
    }
    return findNext(view, request);
}

}  // namespace lumvex
