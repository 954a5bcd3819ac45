/*
 * Converts between the UTF-16 text Windows uses and UTF-8, each way with two calls: one to measure
 * the result, one to fill a string of that size.
 */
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
    // Explicit lengths mean no terminating NUL is counted; a failed measure gives 0, so the result
    // is then empty.
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    int const length = static_cast<int>(utf8.size());
    int const size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), size);
    return text;
}

}  // namespace lumvex
