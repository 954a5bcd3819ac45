#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/ansi_code_page.h"

namespace lumvex {

// Whether "Nur lesbaren Text filtern" keeps a byte: 9, 10, 13 and 32..255.
constexpr bool isReadableByte(std::uint8_t byte) {
    return byte > 31 || byte == 9 || byte == 10 || byte == 13;
}

// The UTF-8 form of every byte of a code page: up to three bytes each.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes;
    std::array<std::uint8_t, 256> length;
    std::array<std::uint8_t, 256> keptLength;  // 0 for a byte the filter drops
};
Utf8Table makeUtf8Table(const AnsiTable& ansi);

// Filter and conversion in one pass over a run of handled bytes. Each function keeps
// the bytes that the filter keeps (all of them when `readableOnly` is off), in order,
// converts them and returns the number of output units written. `out` must have room
// for `count` units (three times as many bytes for UTF-8).
struct TextKernels {
    const char* name;
    std::size_t (*toUtf16)(const std::uint8_t* in, std::size_t count, bool readableOnly,
                           const AnsiTable& table, char16_t* out);
    std::size_t (*toAnsi)(const std::uint8_t* in, std::size_t count, bool readableOnly,
                          std::uint8_t* out);
    std::size_t (*toUtf8)(const std::uint8_t* in, std::size_t count, bool readableOnly,
                          const Utf8Table& table, char* out);
};

// Plain C++, built and tested everywhere.
const TextKernels& portableKernels();
// SSSE3 with popcnt, or nullptr where the processor or the compiler lacks it.
const TextKernels* ssse3Kernels();
// AVX2, or nullptr where the processor or the compiler lacks it.
const TextKernels* avx2Kernels();
// AVX-512 with VBMI2, or nullptr where the processor or the compiler lacks it.
const TextKernels* avx512Kernels();
// The fastest set this processor runs.
const TextKernels& bestKernels();

// The one place where text kept as Windows-1252 bytes, one character each, becomes
// UTF-16: `count` bytes at `in` to as many units at `out`, by `windows1252Table`, with
// the fastest kernel. The five bytes the code page leaves out become the C1 controls of
// the same value, as everywhere else in the program.
void decodeWindows1252(const std::uint8_t* in, std::size_t count, char16_t* out);
// The byte of `unit` in Windows-1252 (as `decodeWindows1252` reads it back), or -1 for a
// unit the code page has no byte for.
int windows1252ByteOf(char16_t unit);
// The same bytes as UTF-8, by table with the fastest kernel: `out` has room for three
// bytes a byte. Returns how many it wrote.
std::size_t windows1252ToUtf8(const std::uint8_t* in, std::size_t count, char* out);

}  // namespace lumvex
