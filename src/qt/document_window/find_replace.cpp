/*
 * Replaces the selection only when it is exactly one match of the needle under the request's
 * options; otherwise nothing changes.
 */
#include "qt/document_window/find_replace.h"

#include <string_view>

#include "qt/text_view/qt_strings.h"
#include "qt/text_view/text_view.h"
#include "text/text_search.h"

namespace lumvex {

void replaceSelectedMatch(TextView& view, const SearchRequest& request) {
    auto const needle = toView(request.needle);
    auto const at = view.selectionStart();
    if (needle.empty() || view.selectionEnd() - at != needle.size() ||
        !matchesAt(view.document(), needle, at, request.options)) {
        return;
    }
    view.replaceText(at, needle.size(), toView(request.replacement));
    // After an upward replace the cursor sits at the match's start, so the following search goes
    // on before the replaced text.
    if (request.options.backward) {
        view.setCursorPosition(at);
    }
}

}  // namespace lumvex
