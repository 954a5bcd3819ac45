/*
 * Gathers converted UTF-16 in one batch buffer and appends the batch to the document when it is
 * full and on flush.
 */
#include "extraction/document_output.h"

#include <algorithm>

namespace lumvex {

DocumentOutput::DocumentOutput(OutputDocument& document, const AnsiTable& table,
                               const TextKernels& kernels, std::size_t batchUnits)
    : document(document),
      table(table),
      kernels(kernels),
      batch(std::make_unique_for_overwrite<char16_t[]>(std::max<std::size_t>(batchUnits, 1))),
      capacity(std::max<std::size_t>(batchUnits, 1)) {}

Status DocumentOutput::take(std::span<const std::uint8_t> bytes, bool readableOnly) {
    while (!bytes.empty()) {
        if (used == capacity) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
        // Each step converts at most capacity - used bytes, so the batch cannot overflow as long
        // as conversion yields at most one unit a byte. With 524,288 units and no byte dropped,
        // 1,200,000 bytes pass as 524,288 + 524,288 + 151,424.
        auto const size = std::min(bytes.size(), capacity - used);
        used += kernels.toUtf16(bytes.data(), size, readableOnly, table, batch.get() + used);
        bytes = bytes.subspan(size);
    }
    return Status::success();
}

Status DocumentOutput::flush() {
    if (used == 0) {
        return Status::success();
    }
    auto const text = std::u16string_view(batch.get(), used);
    // Emptied before the append, so a failed append does not leave the batch to be sent again.
    used = 0;
    return document.append(text);
}

}  // namespace lumvex
