#pragma once

#include <string_view>

#include "shared/error.h"

namespace lumvex {

// The document that receives the extracted text: a new word-processor document,
// hidden until it is revealed.
//
// Destroying a document that was never revealed discards it (a hidden Word is told
// to quit without saving); a revealed one belongs to the user and is left alone.
class OutputDocument {
  public:
    virtual ~OutputDocument() = default;

    // Appends text after everything appended before. The scan hands text in batches;
    // a batch may hold any character, U+0000 included.
    virtual Status append(std::u16string_view text) = 0;

    // Shows the document to the user.
    virtual Status reveal() = 0;
};

}  // namespace lumvex
