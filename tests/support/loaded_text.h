// A document's text made and read as the program makes and reads it, for tests that start
// from a given text and compare what they get.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "text/text_buffer.h"
#include "text/text_builder.h"

namespace lumvex::testing {

// The text as loading leaves it: nothing to undo, unchanged.
inline TextBuffer loadedText(std::u16string_view text) {
    TextBuilder builder;
    builder.append(text);
    return std::move(builder).finish();
}

// The whole text as one string, read a stretch at a time.
inline std::u16string wholeText(const TextBuffer& text) {
    return text.copy(0, text.size());
}

}  // namespace lumvex::testing
