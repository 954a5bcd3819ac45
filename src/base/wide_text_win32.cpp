#include "base/wide_text_win32.h"

#include <windows.h>

namespace lumvex {

std::string toUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    int const length = static_cast<int>(text.size());
    int const size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

}  // namespace lumvex
