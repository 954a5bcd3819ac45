/*
 * Runs the tool's argument parser, output stages and salvage run finder on fuzzed bytes and checks
 * each against a plain rule, returning a message on the first mismatch or an empty string.
 * MemoryStream and CollectedUnits keep written output in memory so it can be compared. The recover
 * helper drives a RunFinder over the bytes in pieces, either on its fast paths or in its plain
 * mode. The encoding checks build their expected text one byte or unit at a time through the
 * Windows-1252 table and the reference UTF-8 encoder.
 */
#include "tool_checks.h"

#include <vector>

#include "base/ansi_code_page.h"
#include "base/error.h"
#include "cli/command_line.h"
#include "cli/encoded_output.h"
#include "cli/recovered_output.h"
#include "recovery/run_finder.h"
#include "reference_utf8.h"

namespace lumvex::testing {
namespace {

// Collects every write in text; commit does nothing, so the written text is the only result to
// compare.
class MemoryStream final : public cli::OutputStream {
  public:
    Status write(const char* data, std::size_t size) override {
        text.append(data, size);
        return Status::success();
    }
    Status commit() override { return Status::success(); }
    std::string text;
};

// Keeps the finder's output units in the order they are written.
struct CollectedUnits final : recovery::RecoveredText {
    Status write(std::u16string_view more) override {
        text.append(more);
        return Status::success();
    }
    std::u16string text;
};

// A failed feed or finish returns a marker text instead of the output, so a comparison sees the
// failure as a difference in text.
std::u16string recover(const std::uint8_t* data, std::size_t size, std::size_t piece,
                       std::size_t minLength, std::size_t kept, bool plain) {
    CollectedUnits out;
    recovery::RunFinder finder(out, {minLength});
    if (kept != 0) {
        finder.setKeptBytesForTesting(kept);
    }
    if (plain) {
        finder.setPlainForTesting();
    }
    // Pieces are piece bytes long except the last: size 10 with piece 4 feeds 4, 4 and 2. A piece
    // of zero would never advance.
    for (std::size_t at = 0; at < size; at += piece) {
        if (!finder.feed({data + at, std::min(piece, size - at)}).ok()) {
            return u"<feed failed>";
        }
    }
    if (!finder.finish().ok()) {
        return u"<finish failed>";
    }
    return out.text;
}

// With readableOnly, bytes below 32 are dropped except tab, line feed and carriage return; without
// it, every byte is kept.
bool kept(std::uint8_t byte, bool readableOnly) {
    return !readableOnly || byte >= 32 || byte == 9 || byte == 10 || byte == 13;
}

}  // namespace

std::string checkArgumentParser(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, and each NUL opens another: "a\0b" gives {"a", "b"}, and a
    // lone NUL gives {"", ""}.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    auto const parsed = cli::parseCommandLine(arguments);
    // An already printable error comes back unchanged from printableName, so any change means the
    // message held something unprintable.
    if (printableName(parsed.error) != parsed.error) {
        return "the usage error is not printable: " + printableName(parsed.error);
    }
    if (parsed.error.empty() && !parsed.commandLine.help && parsed.commandLine.input.empty()) {
        return "accepted without an input file";
    }
    if (parsed.commandLine.output == "-") {
        return "\"-\" became a file name";
    }
    return {};
}

std::string checkEncodedOutput(const std::uint8_t* data, std::size_t size, std::size_t piece,
                               bool readableOnly) {
    auto const& table = windows1252Table();
    for (auto const encoding : {cli::Encoding::Utf8, cli::Encoding::Ansi}) {
        std::string expected;
        for (std::size_t i = 0; i < size; ++i) {
            if (!kept(data[i], readableOnly)) {
                continue;
            }
            if (encoding == cli::Encoding::Ansi) {
                expected += static_cast<char>(data[i]);
            } else {
                // In UTF-8 each byte becomes its Windows-1252 code unit first; ANSI keeps the raw
                // byte.
                testing::appendReferenceUtf8(expected, table[data[i]]);
            }
        }
        MemoryStream stream;
        cli::EncodedOutput output(stream, encoding, table);
        for (std::size_t at = 0; at < size; at += piece) {
            std::size_t const count = std::min(piece, size - at);
            if (!output.take({data + at, count}, readableOnly).ok()) {
                return "take failed";
            }
        }
        if (!output.flush().ok()) {
            return "flush failed";
        }
        if (stream.text != expected) {
            return std::string(encoding == cli::Encoding::Ansi ? "ANSI" : "UTF-8") +
                   " output differs from the byte-by-byte encoding";
        }
    }
    return {};
}

std::string checkRecoveryPaths(const std::uint8_t* data, std::size_t size, std::size_t piece,
                               std::size_t minLength, std::size_t kept) {
    if (recover(data, size, piece, minLength, kept, false) !=
        recover(data, size, piece, minLength, kept, true)) {
        return "the run finder's fast paths write other text than the plain way";
    }
    return {};
}

std::string checkLongRunKept(const std::uint8_t* data, std::size_t size, std::size_t minLength) {
    std::u16string run;
    // The run is minLength + 7 units long, with a space at every index that leaves 3 when divided
    // by 7. Letters come from the bytes modulo 26, or from the index when there are none.
    for (std::size_t i = 0; i < minLength + 7; ++i) {
        auto const letter = static_cast<char16_t>(u'a' + (size > 0 ? data[i % size] % 26 : i % 26));
        run += i % 7 == 3 ? u' ' : letter;
    }
    std::vector<std::uint8_t> input(data, data + size);
    // For size 5 the padding is 65 zeros, so the run starts at offset 65 of the slice that skips
    // the leading bytes, and at offset 70 of the whole input.
    input.resize(size + 64 + size % 2, 0);  // the run at an even or an odd offset
    for (char16_t const unit : run) {
        input.push_back(static_cast<std::uint8_t>(unit));
        input.push_back(0);
    }
    // Trailing zeros end the run, so it must be written out whole.
    input.resize(input.size() + 64, 0);
    // With the shortest minimums, single letters that the 8-bit lane sees between the
    // zeros count as runs too: the run must be one of the lines.
    auto const hasRunAsLine = [&run](const std::u16string& text) {
        // The newline in front lets a run at the very start match as a line too.
        return (u"\n" + text).find(u"\n" + run + u"\n") != std::u16string::npos;
    };
    if (!hasRunAsLine(
            recover(input.data() + size, input.size() - size, 1 << 20, minLength, 0, false))) {
        return "a run of " + std::to_string(run.size()) +
               " letters is not written whole with a minimum length of " +
               std::to_string(minLength);
    }
    if (!hasRunAsLine(recover(input.data(), input.size(), 1 << 20, minLength, 0, false))) {
        return "a run of " + std::to_string(run.size()) +
               " letters after other bytes is not written whole with a minimum length of " +
               std::to_string(minLength);
    }
    return {};
}

std::string checkRecoveredOutput(const std::uint8_t* data, std::size_t size, std::size_t piece) {
    std::u16string units;
    // Pairs are read little-endian, so 0x41, 0x00 gives u'A'; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    auto const& table = windows1252Table();
    for (auto const encoding : {cli::Encoding::Utf8, cli::Encoding::Ansi}) {
        std::string expected;
        std::int64_t missing = 0;
        for (char16_t const unit : units) {
            if (encoding == cli::Encoding::Utf8) {
                appendReferenceUtf8(expected, unit);
                continue;
            }
            // The search runs down from 255, so when two bytes map to one unit, the higher byte is
            // expected. A unit with no byte becomes '?' and counts as missing.
            int byte = 255;
            while (byte >= 0 && table[byte] != unit) {
                --byte;
            }
            expected += byte >= 0 ? static_cast<char>(byte) : '?';
            missing += byte < 0;
        }
        MemoryStream stream;
        cli::RecoveredOutput output(stream, encoding, table);
        // substr cuts the last piece short, so 10 units with piece 4 are written as 4, 4 and 2.
        for (std::size_t at = 0; at < units.size(); at += piece) {
            if (!output.write(std::u16string_view(units).substr(at, piece)).ok()) {
                return "write failed";
            }
        }
        if (!output.flush().ok()) {
            return "flush failed";
        }
        char const* name = encoding == cli::Encoding::Ansi ? "ANSI" : "UTF-8";
        if (stream.text != expected) {
            return std::string(name) + " salvage output differs from the unit-by-unit encoding";
        }
        // In UTF-8 missing stays zero, so nothing may be counted as unmappable.
        if (output.unmappable() != missing) {
            return std::string(name) + " salvage output miscounts what the code page lacks";
        }
    }
    return {};
}

}  // namespace lumvex::testing
