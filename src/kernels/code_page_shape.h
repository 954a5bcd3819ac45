#pragma once

#include "base/ansi_code_page.h"
#include "kernels/text_kernels.h"

namespace lumvex {

// Whether a code page equals Latin-1 but for 0x80..0x9F, as Windows-1252 does: the fast
// kernels then need to look up only those 32 bytes.
inline bool isLatin1OutsideHighControls(const AnsiTable& table) {
    for (int byte = 0; byte < 256; ++byte) {
        if ((byte < 0x80 || byte > 0x9F) && table[byte] != byte) {
            return false;
        }
    }
    return true;
}

// Whether the bytes below 0x80 stand for themselves, so that runs of them can be widened
// or copied without a table.
inline bool isAsciiIdentity(const AnsiTable& table) {
    for (int byte = 0; byte < 0x80; ++byte) {
        if (table[byte] != byte) {
            return false;
        }
    }
    return true;
}

inline bool isAsciiIdentity(const Utf8Table& table) {
    for (int byte = 0; byte < 0x80; ++byte) {
        if (table.length[byte] != 1 || table.bytes[byte][0] != static_cast<char>(byte)) {
            return false;
        }
    }
    return true;
}

}  // namespace lumvex
