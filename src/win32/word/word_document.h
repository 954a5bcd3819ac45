#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "io/output_document.h"
#include "win32/word/com_apartment.h"

namespace lumvex {

struct WordStartOptions {
    // The automation class to start. Tests name others to see a missing Word answered.
    std::wstring progId = L"Word.Application";
    // Characters per InsertAfter at most, so no single call carries a huge string.
    std::size_t pieceUnits = 64 * 1024;
};

// Starts a hidden Microsoft Word with a new document, takes the range at its end and
// puts one paragraph break there. Text appended to the result lands at the end of the
// document; `reveal` shows Word. A result destroyed before it was revealed tells its
// Word to quit without saving; a revealed one is left to the user.
//
// `apartment` must belong to the calling thread and outlive the document.
CreatedDocument WordDokuAnlegen(const ComApartment& apartment,
                                const WordStartOptions& options = {});

// `WordDokuAnlegen` in the shape the open command asks for: each document a new Word.
class WordDocumentFactory final : public DocumentFactory {
  public:
    explicit WordDocumentFactory(const ComApartment& apartment, WordStartOptions options = {})
        : apartment(apartment), options(std::move(options)) {}

    CreatedDocument createDocument() override { return WordDokuAnlegen(apartment, options); }

  private:
    const ComApartment& apartment;
    WordStartOptions options;
};

}  // namespace lumvex
