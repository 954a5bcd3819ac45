#pragma once

#include <cstddef>
#include <span>

namespace lumvex {

// The UTF-8 form of the code point `code`, one to four bytes, written at `out`; returns
// the end of what it wrote. Surrogate halves are the caller's to pair or replace first.
inline char* putUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Copies the leading units below U+0080 of `in` to `out` as bytes, eight at a time where
// the processor can, and returns how many it took.
std::size_t copyAscii(const char16_t* in, std::size_t count, char* out);

// How many of the leading units of `in` are below U+0080, counted as `copyAscii` does.
std::size_t asciiLength(const char16_t* in, std::size_t count);

// How many of the leading units of `in` are no half of a surrogate pair: everything UTF-8
// holds without a second look.
std::size_t surrogateFreeLength(const char16_t* in, std::size_t count);

// Writes the UTF-8 form of `count` UTF-16 units to `out`, which has room for `3 * count`
// bytes, and returns how many bytes it wrote. Each unit is a character of its own: a
// surrogate half comes out as the three bytes of its value, so callers that may hold
// pairs split the text at them first.
using Utf8Writer = std::size_t (*)(const char16_t* in, std::size_t count, char* out);

struct Utf8WriterVariant {
    const char* name;
    Utf8Writer write;
};

// Every variant the kernel level allows, the plain one first and the fastest last.
std::span<const Utf8WriterVariant> utf8Writers();

// The fastest of them.
std::size_t writeUtf8(const char16_t* in, std::size_t count, char* out);

}  // namespace lumvex
