#include "extraction/document_output.h"

#include <algorithm>

namespace lumvex {

DocumentOutput::DocumentOutput(OutputDocument& document, const AnsiTable& table,
                               const TextKernels& kernels, std::size_t batchUnits)
    : document(document),
      table(table),
      kernels(kernels),
      batch(std::max<std::size_t>(batchUnits, 1)) {}

Status DocumentOutput::take(std::span<const std::uint8_t> bytes, bool readableOnly) {
    while (!bytes.empty()) {
        if (used == batch.size()) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
        auto const size = std::min(bytes.size(), batch.size() - used);
        used += kernels.toUtf16(bytes.data(), size, readableOnly, table, batch.data() + used);
        bytes = bytes.subspan(size);
    }
    return Status::success();
}

Status DocumentOutput::flush() {
    if (used == 0) {
        return Status::success();
    }
    auto const text = std::u16string_view(batch.data(), used);
    used = 0;
    return document.append(text);
}

}  // namespace lumvex
