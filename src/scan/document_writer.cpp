#include "scan/document_writer.h"

#include <algorithm>

namespace lumvex {
namespace {

// More than this is not set aside up front. Setting aside costs address space only,
// and a document that had to grow while filling would move its text: with the large
// pages that the document's storage asks for, moving a gigabyte takes seconds.
constexpr std::int64_t kMostExpectedUnits = std::int64_t{1} << 32;

}  // namespace

DocumentWriter::DocumentWriter(TextSink& document, const AnsiTable& table,
                               const TextKernels& kernels, std::size_t batchUnits)
    : document(document),
      table(table),
      kernels(kernels),
      capacity(std::max<std::size_t>(batchUnits, 1)),
      keepsBytes(table == windows1252Table()) {}

void DocumentWriter::expect(std::int64_t bytes) {
    // One byte becomes at most one unit.
    auto const most =
        static_cast<std::size_t>(std::clamp<std::int64_t>(bytes, 0, kMostExpectedUnits));
    if (keepsBytes) {
        document.expectMoreBytes(most);
    } else {
        document.expectMore(most);
    }
}

Status DocumentWriter::take(std::span<const std::uint8_t> bytes, bool readableOnly) {
    if (bytes.empty()) {
        return Status::success();
    }
    // Text waiting in the batch has to reach the document first, so room is asked for
    // only when the batch is empty.
    if (used == 0 && keepsBytes) {
        if (auto const room = document.byteRoomAtEnd(bytes.size()); room.size() >= bytes.size()) {
            auto const written =
                kernels.toAnsi(bytes.data(), bytes.size(), readableOnly, room.data());
            kept += static_cast<std::int64_t>(written);
            return document.appendWrittenBytes(written);
        }
    }
    if (used == 0) {
        if (auto const room = document.roomAtEnd(bytes.size()); room.size() >= bytes.size()) {
            auto const written =
                kernels.toUtf16(bytes.data(), bytes.size(), readableOnly, table, room.data());
            kept += static_cast<std::int64_t>(written);
            return document.appendWritten(written);
        }
    }
    if (!batch) {
        batch = std::make_unique_for_overwrite<char16_t[]>(capacity);  // filled before read
    }
    while (!bytes.empty()) {
        if (used == capacity) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
        auto const size = std::min(bytes.size(), capacity - used);
        auto const written =
            kernels.toUtf16(bytes.data(), size, readableOnly, table, batch.get() + used);
        used += written;
        kept += static_cast<std::int64_t>(written);
        bytes = bytes.subspan(size);
    }
    return Status::success();
}

Status DocumentWriter::flush() {
    if (used == 0) {
        return Status::success();
    }
    auto const text = std::u16string_view(batch.get(), used);
    used = 0;
    return document.append(text);
}

}  // namespace lumvex
