#pragma once

#include <string>

namespace lumvex::testing {

// One UTF-16 unit in UTF-8, written straight from the encoding's table: the reference
// that the fast converters are held to. Surrogates are not paired up: the code pages and
// the sample texts it serves hold none.
inline void appendReferenceUtf8(std::string& out, char16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

}  // namespace lumvex::testing
