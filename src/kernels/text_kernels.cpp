#include "kernels/text_kernels.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kernels/utf8_writer.h"

namespace lumvex {
namespace {

// How many bytes each byte value contributes under the filter: 1 or 0. Adding it to
// the output position keeps the loop free of branches.
constexpr std::array<std::uint8_t, 256> makeKeep() {
    std::array<std::uint8_t, 256> keep{};
    for (int byte = 0; byte < 256; ++byte) {
        keep[byte] = isReadableByte(static_cast<std::uint8_t>(byte)) ? 1 : 0;
    }
    return keep;
}
constexpr auto kKeep = makeKeep();

std::size_t portableToUtf16(const std::uint8_t* in, std::size_t count, bool readableOnly,
                            const AnsiTable& table, char16_t* out) {
    if (!readableOnly) {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = table[in[i]];
        }
        return count;
    }
    // Unit and keep flag in one entry: one load less per byte, which is what the loop
    // waits on.
    std::array<std::uint32_t, 256> entries;
    for (int byte = 0; byte < 256; ++byte) {
        entries[byte] = table[byte] | (std::uint32_t{kKeep[byte]} << 16);
    }
    std::size_t kept = 0;
    auto const step = [&](std::uint8_t byte) {
        std::uint32_t const entry = entries[byte];
        out[kept] = static_cast<char16_t>(entry);
        kept += entry >> 16;
    };
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        step(in[i]);
        step(in[i + 1]);
        step(in[i + 2]);
        step(in[i + 3]);
        step(in[i + 4]);
        step(in[i + 5]);
        step(in[i + 6]);
        step(in[i + 7]);
    }
    for (; i < count; ++i) {
        step(in[i]);
    }
    return kept;
}

std::size_t portableToAnsi(const std::uint8_t* in, std::size_t count, bool readableOnly,
                           std::uint8_t* out) {
    if (!readableOnly) {
        if (count != 0) {  // an empty input may come without a buffer
            std::memcpy(out, in, count);
        }
        return count;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t const byte = in[i];
        out[kept] = byte;
        kept += kKeep[byte];
    }
    return kept;
}

std::size_t portableToUtf8(const std::uint8_t* in, std::size_t count, bool readableOnly,
                           const Utf8Table& table, char* out) {
    // Copies four bytes per input byte and advances by the real length (0 for a dropped
    // byte): the spare bytes are overwritten by the next character. The last byte is
    // copied exactly, so the output stays within `3 * count`.
    auto const& lengths = readableOnly ? table.keptLength : table.length;
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 1 < count; ++i) {
        std::uint8_t const byte = in[i];
        std::memcpy(out + written, table.bytes[byte].data(), 4);
        written += lengths[byte];
    }
    if (i < count) {
        std::uint8_t const byte = in[i];
        std::memcpy(out + written, table.bytes[byte].data(), lengths[byte]);
        written += lengths[byte];
    }
    return written;
}

constexpr TextKernels kPortable{"portable", portableToUtf16, portableToAnsi, portableToUtf8};

}  // namespace

Utf8Table makeUtf8Table(const AnsiTable& ansi) {
    Utf8Table table{};
    for (int byte = 0; byte < 256; ++byte) {
        char32_t const unit = ansi[byte];
        // A lone surrogate cannot come from a single byte; were one to, it is written as
        // the replacement character rather than as invalid UTF-8.
        char32_t const code = (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit;
        auto* const out = table.bytes[byte].data();
        table.length[byte] = static_cast<std::uint8_t>(putUtf8(out, code) - out);
        table.keptLength[byte] = kKeep[byte] ? table.length[byte] : 0;
    }
    return table;
}

const TextKernels& portableKernels() {
    return kPortable;
}

const TextKernels& bestKernels() {
    static const TextKernels& best = avx512Kernels()  ? *avx512Kernels()
                                     : avx2Kernels()  ? *avx2Kernels()
                                     : ssse3Kernels() ? *ssse3Kernels()
                                                      : kPortable;
    return best;
}

void decodeWindows1252(const std::uint8_t* in, std::size_t count, char16_t* out) {
    static const auto toUtf16 = bestKernels().toUtf16;
    toUtf16(in, count, false, windows1252Table(), out);
}

int windows1252ByteOf(char16_t unit) {
    static const auto bytes = [] {
        auto table = std::make_unique<std::int16_t[]>(65536);
        std::fill_n(table.get(), 65536, std::int16_t{-1});
        for (int byte = 0; byte < 256; ++byte) {
            table[windows1252Table()[static_cast<std::size_t>(byte)]] =
                static_cast<std::int16_t>(byte);
        }
        return table;
    }();
    return bytes[unit];
}

std::size_t windows1252ToUtf8(const std::uint8_t* in, std::size_t count, char* out) {
    static const auto toUtf8 = bestKernels().toUtf8;
    static const auto table = makeUtf8Table(windows1252Table());
    return toUtf8(in, count, false, table, out);
}

}  // namespace lumvex
