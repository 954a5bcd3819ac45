#pragma once

#include <string_view>

#include "base/error.h"

namespace lumvex::recovery {

// Receives the recovered text: one run per line, each line ended by U+000A.
class RecoveredText {
  public:
    virtual ~RecoveredText() = default;
    virtual Status write(std::u16string_view text) = 0;
};

}  // namespace lumvex::recovery
