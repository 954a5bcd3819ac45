#include <windows.h>

#include "base/ansi_code_page.h"

namespace lumvex {
namespace {

AnsiTable makeSystemTable() {
    AnsiTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        char const single = static_cast<char>(byte);
        wchar_t converted[2] = {};
        int const count = ::MultiByteToWideChar(CP_ACP, 0, &single, 1, converted, 2);
        // Each byte alone, as the design converts it. Where the platform gives nothing
        // (a lead byte of a multi-byte code page taken alone) we put U+FFFD, so a
        // byte never vanishes silently; otherwise whatever the platform gives is kept.
        table[byte] = count >= 1 ? static_cast<char16_t>(converted[0]) : u'\uFFFD';
    }
    return table;
}

}  // namespace

const AnsiTable& systemAnsiTable() {
    // The code page cannot change while the process runs: build the table once.
    static const AnsiTable table = makeSystemTable();
    return table;
}

}  // namespace lumvex
