#pragma once

#include <vector>

#include "cli/command_line.h"
#include "cli/output_stream.h"
#include "kernels/text_kernels.h"
#include "scan/byte_scan.h"

namespace lumvex::cli {

// Filters and encodes handled bytes as UTF-8 or as the ANSI bytes themselves, and
// writes them out in large blocks.
class EncodedOutput final : public TextOutput {
  public:
    EncodedOutput(OutputStream& stream, Encoding encoding, const AnsiTable& table);

    Status take(std::span<const std::uint8_t> bytes, bool readableOnly) override;
    Status flush() override;

    bool wroteAnything() const { return wrote; }

  private:
    static constexpr std::size_t kPiece = 64 * 1024;    // input bytes converted at once
    static constexpr std::size_t kBlock = 1024 * 1024;  // output bytes written at once

    OutputStream& stream;
    Encoding encoding;
    Utf8Table utf8;
    const TextKernels& kernels;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool wrote = false;
};

}  // namespace lumvex::cli
