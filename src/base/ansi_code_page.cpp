/*
 * Builds Windows-1252 as a 256-entry table at compile time: every byte first maps to the code
 * point of the same value, as in Latin-1, then 0x80..0x9F are overwritten from `kHighControls`.
 * Outside Windows this table also serves as the system table.
 */
#include "base/ansi_code_page.h"

namespace lumvex {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr AnsiTable makeWindows1252() {
    AnsiTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[byte] = static_cast<char16_t>(byte);
    }
    // Byte 0x80 + i takes entry i, so 0x9F takes the last of the 32 entries.
    for (int i = 0; i < 32; ++i) {
        table[0x80 + i] = kHighControls[i];
    }
    return table;
}

constexpr AnsiTable kWindows1252 = makeWindows1252();

}  // namespace

const AnsiTable& windows1252Table() {
    return kWindows1252;
}

#ifndef _WIN32
const AnsiTable& systemAnsiTable() {
    return kWindows1252;
}
#endif

}  // namespace lumvex
