#pragma once

#include "qt/document_window/find_replace_dialog.h"

namespace lumvex {

class TextView;

enum class FindOutcome { Found, FoundAfterWrapping, NotFound };

// "Ersetzen" first replaces the selection when it is a match; the search for the next
// one follows. Upward, the search goes on before the replaced text, downward after it.
void replaceSelectedMatch(TextView& view, const SearchRequest& request);

}  // namespace lumvex
