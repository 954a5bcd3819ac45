#pragma once

#include <memory>

#include "extraction/byte_scan.h"
#include "extraction/text_kernels.h"
#include "output_document/output_document.h"

namespace lumvex {

// Converts handled bytes to UTF-16 through the ANSI table and appends them to the
// document in large batches rather than a call per character.
class DocumentOutput final : public TextOutput {
  public:
    DocumentOutput(OutputDocument& document, const AnsiTable& table,
                   const TextKernels& kernels = bestKernels(), std::size_t batchUnits = 512 * 1024);

    Status take(std::span<const std::uint8_t> bytes, bool readableOnly) override;
    Status flush() override;

  private:
    OutputDocument& document;
    const AnsiTable& table;
    const TextKernels& kernels;
    std::unique_ptr<char16_t[]> batch;  // filled before it is read: no need to clear it
    std::size_t capacity;
    std::size_t used = 0;
};

}  // namespace lumvex
