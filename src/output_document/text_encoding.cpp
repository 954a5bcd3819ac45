/*
 * Converts UTF-16 text to the bytes of a save format and counts the characters each format would
 * lose. forEachCode turns the units into code points and flags lone surrogates. countUnsavable and
 * encodeForSave share that walk for UTF-8 and OpenDocument. For Windows-1252 they go unit by unit
 * through a reverse lookup built once from windows1252Table.
 */
#include "output_document/text_encoding.h"

#include <array>

#include "output_document/open_document.h"
#include "shared/ansi_code_page.h"

namespace lumvex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// From a character back to its Windows-1252 byte; 0 marks "no byte" (NUL maps itself).
const std::array<std::uint8_t, 65536>& ansiBytes() {
    static const auto table = [] {
        // The table is built on first use. Characters with no byte stay 0, which is why byte 0 is
        // skipped here and NUL is treated apart.
        std::array<std::uint8_t, 65536> bytes{};
        auto const& ansi = windows1252Table();
        for (int b = 1; b < 256; ++b) {
            bytes[ansi[static_cast<std::size_t>(b)]] = static_cast<std::uint8_t>(b);
        }
        return bytes;
    }();
    return table;
}

bool ansiHolds(char16_t c) {
    return c == 0 || ansiBytes()[c] != 0;
}

// Walks UTF-16, pairing surrogates; a lone surrogate comes out as U+FFFD.
template <typename Visit>
void forEachCode(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            visit(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00),
                  false);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            visit(kReplacement, true);
        } else {
            visit(char32_t(c), false);
        }
    }
}

}  // namespace

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
    // Example: U+00E9 takes the second branch and gives 0xC3 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::size_t countUnsavable(std::u16string_view text, SaveFormat format) {
    std::size_t lost = 0;
    switch (format) {
        case SaveFormat::AnsiText:
            for (char16_t const c : text) {
                // This counts UTF-16 units rather than code points, and each unit without a byte
                // becomes one '?' in encodeForSave.
                lost += ansiHolds(c) ? 0 : 1;
            }
            break;
        case SaveFormat::Utf8Text:
            forEachCode(text, [&](char32_t, bool broken) { lost += broken ? 1 : 0; });
            break;
        case SaveFormat::OpenDocument:
            forEachCode(text, [&](char32_t code, bool broken) {
                // OpenDocument's XML also loses the code points that xmlHolds rejects.
                lost += (broken || !xmlHolds(code)) ? 1 : 0;
            });
            break;
    }
    return lost;
}

std::string encodeForSave(std::u16string_view text, SaveFormat format) {
    std::string out;
    switch (format) {
        case SaveFormat::AnsiText:
            out.reserve(text.size());
            for (char16_t const c : text) {
                out += ansiHolds(c) ? static_cast<char>(ansiBytes()[c]) : '?';
            }
            return out;
        case SaveFormat::Utf8Text:
            out.reserve(text.size() + text.size() / 8);
            // Lone surrogates are written as U+FFFD, three bytes each.
            forEachCode(text, [&](char32_t code, bool) { appendUtf8(out, code); });
            return out;
        case SaveFormat::OpenDocument:
            return openDocumentFile(text);
    }
    // This is reached only for a value outside the listed formats, and it returns an empty string.
    return out;
}

}  // namespace lumvex
