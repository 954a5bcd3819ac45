#pragma once

#include <array>
#include <cstdint>

namespace lumvex {

// One byte, one UTF-16 code unit: how the system's single-byte (ANSI) code page
// turns each of the 256 byte values into a character.
using AnsiTable = std::array<char16_t, 256>;

// Windows-1252, with the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// passed through as the C1 controls of the same value, as Windows converts them.
const AnsiTable& windows1252Table();

// The table of the code page this process runs under: on Windows the system's
// ANSI code page as the platform converts it, elsewhere Windows-1252.
const AnsiTable& systemAnsiTable();

}  // namespace lumvex
