/*
 * Search and replace on a TextView. findNext searches from the selection and, failing that, once
 * more from the document's edge, then selects the match. replaceNext replaces the selection only
 * when it matches, then moves on to the next match. replaceAll applies every replacement through
 * one replaceText call over the span that replaceAllInText reports.
 */
#include "output_document/qt/find_replace.h"

#include <string_view>

#include "output_document/qt/text_view.h"

namespace lumvex {
namespace {

std::u16string_view toView(const QString& text) {
    // The view borrows the QString's storage, so it is valid only while that string lives
    // unchanged.
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

FindOutcome findNext(TextView& view, const SearchRequest& request) {
    auto const needle = toView(request.needle);
    auto const& text = view.textBuffer();
    auto const& options = request.options;
    // Searching from the far side of the selection keeps the current match from being found again.
    auto const from = options.backward ? view.selectionStart() : view.selectionEnd();
    auto outcome = FindOutcome::Found;
    auto found = findInText(text, needle, from, options);
    if (!found) {
        // The second search starts at the end when going backward and at 0 when going forward. A
        // match from it is reported as found after wrapping.
        found = findInText(text, needle, options.backward ? text.size() : 0, options);
        outcome = FindOutcome::FoundAfterWrapping;
    }
    if (!found) {
        return FindOutcome::NotFound;
    }
    view.select(found->position, found->position + found->length);
    return outcome;
}

FindOutcome replaceNext(TextView& view, const SearchRequest& request) {
    auto const selected =
        TextSpan{view.selectionStart(), view.selectionEnd() - view.selectionStart()};
    // A selection that is not a match is left alone, so the first call after opening the dialog
    // only finds.
    if (isMatch(view.textBuffer(), selected, toView(request.needle), request.options)) {
        auto const replacement = toView(request.replacement);
        view.replaceText(selected.position, selected.length, replacement);
        // Upward, the search goes on before the replaced text, downward after it.
        if (request.options.backward) {
            view.setCursorPosition(selected.position);
        }
    }
    return findNext(view, request);
}

std::size_t replaceAll(TextView& view, const SearchRequest& request) {
    auto const replacement = replaceAllInText(view.textBuffer(), toView(request.needle),
                                              toView(request.replacement), request.options);
    // Nothing matched, so the view is left unchanged.
    if (!replacement) {
        return 0;
    }
    // The whole replaced span changes through one replaceText call, not one call per match.
    view.replaceText(replacement->replaced.position, replacement->replaced.length,
                     replacement->with);
    return replacement->count;
}

}  // namespace lumvex
