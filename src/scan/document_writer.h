#pragma once

#include <memory>

#include "io/text_sink.h"
#include "kernels/text_kernels.h"
#include "scan/byte_scan.h"

namespace lumvex {

// Writes the scan into a document: converts handled bytes to UTF-16 through the ANSI
// table and appends them to the `TextSink`, straight into the document's own
// storage where it offers room, otherwise in batches rather than a call per character.
// Where the table is Windows-1252 and the document keeps bytes, the kept bytes go in as
// they are: filtered and compacted, never widened.
class DocumentWriter final : public TextOutput {
  public:
    // A batch is sent in one go between two event passes, so it is no larger than what a
    // document in another process takes in one call (Word: one InsertAfter); larger
    // batches would only stretch the gaps in which the window cannot answer.
    static constexpr std::size_t kBatchUnits = 64 * 1024;

    DocumentWriter(TextSink& document, const AnsiTable& table,
                   const TextKernels& kernels = bestKernels(),
                   std::size_t batchUnits = kBatchUnits);

    void expect(std::int64_t bytes) override;
    Status take(std::span<const std::uint8_t> bytes, bool readableOnly) override;
    Status flush() override;

    // Characters that passed the filter so far.
    std::int64_t keptCharacters() const { return kept; }

  private:
    TextSink& document;
    const AnsiTable& table;
    const TextKernels& kernels;
    std::unique_ptr<char16_t[]> batch;  // made on first use: documents with room never need it
    std::size_t capacity;
    std::size_t used = 0;
    std::int64_t kept = 0;
    bool keepsBytes;  // the table is the one the document's bytes are read by
};

}  // namespace lumvex
