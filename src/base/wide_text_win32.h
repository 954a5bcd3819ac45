#pragma once

#include <string>
#include <string_view>

namespace lumvex {

// Windows hands text out as UTF-16; the program's messages are UTF-8.
std::string toUtf8(std::wstring_view text);
std::wstring toWide(std::string_view utf8);

}  // namespace lumvex
