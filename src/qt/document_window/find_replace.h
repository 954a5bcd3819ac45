#pragma once

#include <cstddef>

#include "qt/document_window/find_replace_dialog.h"

namespace lumvex {

class TextView;

enum class FindOutcome { Found, FoundAfterWrapping, NotFound };

// Selects the next match after the selection (or the one before it, upward), going
// round the document's end once.
FindOutcome findNext(TextView& view, const SearchRequest& request);

// Replaces the selection when it is a match, then selects the next one.
FindOutcome replaceNext(TextView& view, const SearchRequest& request);

}  // namespace lumvex
