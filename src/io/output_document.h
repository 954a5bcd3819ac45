#pragma once

#include <memory>

#include "base/error.h"
#include "io/document_presentation.h"
#include "io/text_sink.h"

namespace lumvex {

// The document that receives the text of one reading: a new word-processor document,
// hidden until it is revealed.
//
// Destroying a document that was never revealed discards it (a hidden Word is told
// to quit without saving); a revealed one belongs to the user and is left alone.
class OutputDocument : public TextSink, public DocumentPresentation {};

struct CreatedDocument {
    std::unique_ptr<OutputDocument> document;  // null when `status` failed
    Status status;
};

// The `WordDokuAnlegen` role: a new, hidden document holding one empty paragraph.
class DocumentFactory {
  public:
    virtual ~DocumentFactory() = default;
    virtual CreatedDocument createDocument() = 0;
};

}  // namespace lumvex
