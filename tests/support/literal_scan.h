#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "base/ansi_code_page.h"
#include "io/output_document.h"
#include "scan/byte_scan.h"

namespace lumvex::testing {

// Random access to the input one byte at a time, as the original design reads it.
class ByteAtPosition {
  public:
    virtual ~ByteAtPosition() = default;
    virtual std::int64_t length() const = 0;
    // Reads the byte at a 1-based position; false past the end.
    virtual bool read(std::int64_t position, std::uint8_t& byte) = 0;
};

class MemoryBytes final : public ByteAtPosition {
  public:
    explicit MemoryBytes(std::span<const std::uint8_t> data) : data(data) {}
    std::int64_t length() const override { return static_cast<std::int64_t>(data.size()); }
    bool read(std::int64_t position, std::uint8_t& byte) override {
        if (position < 1 || position > length()) {
            return false;
        }
        byte = data[static_cast<std::size_t>(position - 1)];
        return true;
    }

  private:
    std::span<const std::uint8_t> data;
};

// The scan exactly as designed, byte by byte: a read at an explicit position, the
// filter, a one-character append, the progress and an event pass for every byte,
// options read at every use. Kept as the reference the fast scan is held to.
ScanEnd literalScan(ByteAtPosition& file, TextSink& document, const ScanContext& context,
                    const AnsiTable& table);

// Opens `path` for reads at explicit positions and runs the literal scan, the closing
// event pass, the progress reset and the reveal. For benchmarks against the fast scan.
ScanEnd literalExtract(const std::filesystem::path& path, OutputDocument& document,
                       const ScanContext& context, const AnsiTable& table);

// The text that the literal scan appends for `bytes` under `options`, through the
// system's code page: what a document must hold after a scan of a file with these bytes.
std::u16string literalText(std::span<const std::uint8_t> bytes, const ExtractOptions& options);

}  // namespace lumvex::testing
