#pragma once

#include <memory>

#include "text/text_search.h"

namespace lumvex {

// Case folding and word characters for searching, from Qt's Unicode data: every script's
// letters fold and count as word characters, combining marks included.
std::unique_ptr<CharacterClasses> makeQtCharacterClasses();

}  // namespace lumvex
