/*
 * Filters and converts input in pieces of up to 64 KiB and gathers the result in one buffer, which
 * goes to the stream only once it holds at least kBlock bytes, so the stream sees few large
 * writes.
 */
#include "cli/encoded_output.h"

#include <algorithm>

namespace lumvex::cli {

// The buffer holds kBlock plus one more piece at up to 3 output bytes per input byte, so a piece
// converted while just under kBlock still fits.
EncodedOutput::EncodedOutput(OutputStream& stream, Encoding encoding, const AnsiTable& table)
    : stream(stream),
      encoding(encoding),
      utf8(makeUtf8Table(table)),
      kernels(bestKernels()),
      buffer(kBlock + 3 * kPiece) {}

Status EncodedOutput::take(std::span<const std::uint8_t> bytes, bool readableOnly) {
    while (!bytes.empty()) {
        auto const size = std::min(bytes.size(), kPiece);
        char* out = buffer.data() + used;
        if (encoding == Encoding::Ansi) {
            used += kernels.toAnsi(bytes.data(), size, readableOnly,
                                   reinterpret_cast<std::uint8_t*>(out));
        } else {
            used += kernels.toUtf8(bytes.data(), size, readableOnly, utf8, out);
        }
        bytes = bytes.subspan(size);
        if (used >= kBlock) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
    }
    return Status::success();
}

Status EncodedOutput::flush() {
    auto const size = used;
    used = 0;
    // wrote is set from the size alone, before the write is tried.
    wrote = wrote || size > 0;
    return stream.write(buffer.data(), size);
}

}  // namespace lumvex::cli
