/*
 * Holds the byte-by-byte reference that the fast scan is compared with, plus a per-byte file
 * reader and two entry points. literalScan reads each byte by 1-based position, filters it,
 * appends one character through the table, sets the bar and runs an event pass. literalExtract
 * wraps it for a real file with the opening and closing passes, the reset and the reveal.
 * literalText runs it on bytes in memory with a silent bar and pump.
 */
#include "literal_scan.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "recording_document.h"

namespace lumvex::testing {

ScanEnd literalScan(ByteAtPosition& file, TextSink& document, const ScanContext& context,
                    const AnsiTable& table) {
    std::int64_t const length = file.length();
    // With the header removed the first read is at 1537, so a file of 1536 bytes or fewer ends
    // before any byte.
    std::int64_t position = context.options.removeHeader() ? 1537 : 1;
    std::uint8_t current = 0;
    bool endOfFile = !file.read(position, current);
    while (!endOfFile) {
        bool passes = true;
        if (context.options.readableOnly()) {
            passes = current > 31 || current == 13 || current == 10 || current == 9;
        }
        if (passes) {
            char16_t const character = table[current];
            (void)document.append(std::u16string_view(&character, 1));
        }
        // Position 1 of 4 gives 100 / 4 = 25; nearbyint rounds halves to even under the default
        // rounding mode.
        double const share = 100.0 / (static_cast<double>(length) / static_cast<double>(position));
        context.progress.setProgress(static_cast<std::int32_t>(std::nearbyint(share)));
        if (context.pump.processEvents() == PumpResult::ProgramEnding) {
            return ScanEnd::ProgramEnding;
        }
        ++position;
        endOfFile = !file.read(position, current);
        // The NUL test applies only to the byte read after advancing, so a NUL at the start
        // position never stops the scan, and the last byte handled is the one before the NUL.
        if (context.options.removeFooter() && !endOfFile && current == 0) {
            break;
        }
    }
    return ScanEnd::Finished;
}

namespace {

class FileBytes final : public ByteAtPosition {
  public:
    explicit FileBytes(const std::filesystem::path& path)
        : file(std::fopen(path.string().c_str(), "rb")) {
        if (file) {
            std::fseek(file.get(), 0, SEEK_END);
            size = std::ftell(file.get());
        }
    }
    std::int64_t length() const override { return size; }
    bool read(std::int64_t position, std::uint8_t& byte) override {
        // Every byte costs a seek to position - 1, and a failed seek or EOF both count as past the
        // end.
        if (!file || std::fseek(file.get(), static_cast<long>(position - 1), SEEK_SET) != 0) {
            return false;
        }
        int const got = std::fgetc(file.get());
        if (got == EOF) {
            return false;
        }
        byte = static_cast<std::uint8_t>(got);
        return true;
    }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    std::int64_t size = 0;
};

}  // namespace

ScanEnd literalExtract(const std::filesystem::path& path, OutputDocument& document,
                       const ScanContext& context, const AnsiTable& table) {
    if (context.pump.processEvents() == PumpResult::ProgramEnding) {
        return ScanEnd::ProgramEnding;
    }
    {
        FileBytes file(path);
        if (literalScan(file, document, context, table) == ScanEnd::ProgramEnding) {
            return ScanEnd::ProgramEnding;
        }
    }
    if (context.pump.processEvents() == PumpResult::ProgramEnding) {
        return ScanEnd::ProgramEnding;
    }
    context.progress.setProgress(0);
    (void)document.reveal();
    return ScanEnd::Finished;
}

std::u16string literalText(std::span<const std::uint8_t> bytes, const ExtractOptions& options) {
    MemoryBytes memory(bytes);
    RecordingDocument document;
    NullProgress progress;
    NullPump pump;
    literalScan(memory, document, {options, progress, pump}, systemAnsiTable());
    return document.text;
}

}  // namespace lumvex::testing
