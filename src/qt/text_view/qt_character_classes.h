#pragma once

#include <memory>

#include "text/selection.h"
#include "text/text_search.h"

namespace lumvex {

// Case folding and word characters for searching, from Qt's Unicode data: every script's
// letters fold and count as word characters, combining marks included.
std::unique_ptr<CharacterClasses> makeQtCharacterClasses();

// Grapheme clusters and the kinds of run that words are made of, from Qt's Unicode data:
// what the cursor steps over.
const TextBoundaries& qtTextBoundaries();

}  // namespace lumvex
