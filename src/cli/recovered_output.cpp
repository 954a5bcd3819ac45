/*
 * Encodes recovered UTF-16 text into one fixed buffer, as UTF-8 or one ANSI byte a unit, and
 * passes the buffer to the stream each time it reaches 1 MiB. The caller must call flush at the
 * end to pass on the rest.
 */
#include "cli/recovered_output.h"

#include <algorithm>

#include "kernels/utf8_writer.h"

namespace lumvex::cli {
namespace {

constexpr std::size_t kBlock = 1024 * 1024;
// Room for the largest piece written once the block is nearly full: three bytes a unit.
constexpr std::size_t kPieceUnits = 16 * 1024;
constexpr std::size_t kCapacity = kBlock + 3 * kPieceUnits;

}  // namespace

RecoveredOutput::RecoveredOutput(OutputStream& stream, Encoding encoding, const AnsiTable& table)
    : stream(stream), encoding(encoding), buffer(new char[kCapacity]) {
    if (encoding == Encoding::Ansi) {
        ansiByte.assign(65536, -1);
        // Counting down means that when two bytes map to the same unit, the lower byte is stored
        // last and wins.
        for (int byte = 255; byte >= 0; --byte) {
            ansiByte[table[byte]] = static_cast<std::int16_t>(byte);
        }
        for (unsigned unit = 0; unit < 0x80; ++unit) {
            asciiAsIs = asciiAsIs && ansiByte[unit] == static_cast<std::int16_t>(unit);
        }
    }
}

Status RecoveredOutput::write(std::u16string_view text) {
    wrote = wrote || !text.empty();
    char* const out = buffer.get();
    std::size_t i = 0;
    while (i < text.size()) {
        // Whenever a piece starts, used is below kBlock, so (kCapacity - used) / 3 always leaves
        // three bytes a unit. With used = 0 that is 1,097,728 / 3 = 365,909 units.
        std::size_t const piece =
            std::min(text.size() - i, std::max(kPieceUnits, (kCapacity - used) / 3));
        if (encoding == Encoding::Utf8) {
            used += writeUtf8(text.data() + i, piece, out + used);
            i += piece;
        } else {
            std::size_t const end = i + piece;
            while (i < end) {
                if (asciiAsIs) {
                    std::size_t const ascii = copyAscii(text.data() + i, end - i, out + used);
                    i += ascii;
                    used += ascii;
                    if (i == end) {
                        break;
                    }
                }
                if (auto const byte = ansiByte[text[i]]; byte >= 0) {
                    out[used++] = static_cast<char>(byte);
                } else {
                    out[used++] = '?';
                    ++missing;
                }
                ++i;
            }
        }
        if (used >= kBlock) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
    }
    return Status::success();
}

Status RecoveredOutput::flush() {
    // used is reset even when the write fails, so the failed block is dropped rather than sent
    // again.
    auto status = stream.write(buffer.get(), used);
    used = 0;
    return status;
}

}  // namespace lumvex::cli
