/*
 * Encodes text kept as UTF-16 or as Windows-1252 bytes into UTF-8 or Windows-1252 bytes part by
 * part, and counts the characters a format cannot hold without encoding anything. TextEncoder and
 * UnsavableCounter both keep a high surrogate that ends one part in `waiting`, so that a low
 * surrogate at the start of the next part can complete it. A byte part, or finish(), turns a half
 * still waiting into one lost character. Parts go in text order, with finish called once at the
 * end.
 */
#include "formats/text_encoder.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/ansi_code_page.h"
#include "formats/open_document.h"
#include "kernels/text_kernels.h"
#include "kernels/utf8_writer.h"

namespace lumvex {
namespace {

// From a character back to its Windows-1252 byte; 0 marks "no byte" (NUL maps itself).
const std::array<std::uint8_t, 65536>& ansiBytes() {
    // Built on first use and then shared by the encoder and the counter.
    static const auto table = [] {
        std::array<std::uint8_t, 65536> bytes{};
        auto const& ansi = windows1252Table();
        // Byte 0 is skipped so that 0 can mean "no byte"; where two bytes give the same character,
        // the higher byte is the one kept.
        for (int b = 1; b < 256; ++b) {
            bytes[ansi[static_cast<std::size_t>(b)]] = static_cast<std::uint8_t>(b);
        }
        return bytes;
    }();
    return table;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char* TextEncoder::encode(std::u16string_view text, char* out) {
    return format == SaveFormat::AnsiText ? encodeAnsi(text, out) : encodeUtf8(text, out);
}

char* TextEncoder::encode(std::span<const std::uint8_t> bytes, char* out) {
    if (bytes.empty()) {
        return out;
    }
    out = finish(out);  // a high surrogate waiting here has no low one after it
    // Every character of the code page comes back to its byte.
    if (format == SaveFormat::AnsiText) {
        std::memcpy(out, bytes.data(), bytes.size());
        return out + bytes.size();
    }
    return out + windows1252ToUtf8(bytes.data(), bytes.size(), out);
}

char* TextEncoder::finish(char* out) {
    // A half left waiting is one lost character: '?' or U+FFFD, whose three UTF-8 bytes are what
    // kFinishBytes allows for.
    if (waiting != 0) {
        waiting = 0;
        ++lost;
        if (format == SaveFormat::AnsiText) {
            *out++ = '?';
        } else {
            out = putUtf8(out, kReplacement);
        }
    }
    return out;
}

char* TextEncoder::encodeUtf8(std::u16string_view text, char* out) {
    auto const* in = text.data();
    std::size_t const count = text.size();
    std::size_t i = 0;
    // Completes a pair cut between parts: waiting 0xD83D and then 0xDE00 give 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. Otherwise i stays 0, so in[0] still goes through the loop.
    if (waiting != 0 && count > 0) {
        if (isLowSurrogate(in[0])) {
            out = putUtf8(
                out, 0x10000 + ((char32_t(waiting) - 0xD800) << 10) + (char32_t(in[0]) - 0xDC00));
            i = 1;
        } else {
            ++lost;
            out = putUtf8(out, kReplacement);
        }
        waiting = 0;
    }
    while (i < count) {
        // Everything up to the next half of a surrogate pair in one go.
        auto const plain = surrogateFreeLength(in + i, count - i);
        out += writeUtf8(in + i, plain, out);
        i += plain;
        if (i == count) {
            break;
        }
        char16_t const c = in[i];
        // Testing i + 1 == count first keeps the read of in[i + 1] inside the part.
        if (isHighSurrogate(c) && i + 1 == count) {
            waiting = c;
        } else if (isHighSurrogate(c) && isLowSurrogate(in[i + 1])) {
            out = putUtf8(
                out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00));
            ++i;
        } else {
            // A lone low half, or a high half followed by anything but a low half, becomes U+FFFD;
            // the unit after it is handled on the next turn.
            ++lost;
            out = putUtf8(out, kReplacement);
        }
        ++i;
    }
    return out;
}

char* TextEncoder::encodeAnsi(std::u16string_view text, char* out) {
    auto const& bytes = ansiBytes();
    auto const* in = text.data();
    std::size_t const count = text.size();
    std::size_t i = 0;
    // Every character beyond the BMP is one "?", also when its pair was cut between parts;
    // each half of a broken pair is one too.
    if (waiting != 0 && count > 0) {
        // A low half that completes the pair is used up with it; any other first unit is left for
        // the loop.
        i = isLowSurrogate(in[0]) ? 1 : 0;
        waiting = 0;
        ++lost;
        *out++ = '?';
    }
    while (i < count) {
        auto const ascii = copyAscii(in + i, count - i, out);
        i += ascii;
        out += ascii;
        // Handles the run of non-ASCII units up to the next ASCII unit, which copyAscii takes in
        // one go.
        while (i < count && in[i] >= 0x80) {
            char16_t const c = in[i];
            if (isHighSurrogate(c) && i + 1 == count) {
                waiting = c;
                ++i;
                break;
            }
            if (isHighSurrogate(c) && isLowSurrogate(in[i + 1])) {
                ++i;  // the pair is one character
            }
            auto const byte = bytes[c];  // 0 for either half of a pair
            lost += byte == 0 ? 1 : 0;
            *out++ = byte == 0 ? '?' : static_cast<char>(byte);
            ++i;
        }
    }
    return out;
}

bool UnsavableCounter::holds(char32_t code) const {
    switch (format) {
        case SaveFormat::AnsiText:
            // NUL is held even though its table entry is 0; a character beyond the BMP never is.
            return code == 0 || (code < 0x10000 && ansiBytes()[code] != 0);
        case SaveFormat::Utf8Text:
            return true;
        case SaveFormat::OpenDocument:
            return xmlHolds(code);
    }
    return true;
}

void UnsavableCounter::count(std::u16string_view text) {
    auto const* in = text.data();
    std::size_t const count = text.size();
    std::size_t i = 0;
    if (waiting != 0 && count > 0) {
        if (isLowSurrogate(in[0])) {
            lost +=
                holds(0x10000 + ((char32_t(waiting) - 0xD800) << 10) + (char32_t(in[0]) - 0xDC00))
                    ? 0
                    : 1;
            i = 1;
        } else {
            ++lost;
        }
        waiting = 0;
    }
    while (i < count) {
        // UTF-8 holds all but broken pairs, Windows-1252 all of ASCII; XML not even that.
        if (format == SaveFormat::Utf8Text) {
            i += surrogateFreeLength(in + i, count - i);
        } else if (format == SaveFormat::AnsiText) {
            i += asciiLength(in + i, count - i);
        }
        if (i == count) {
            break;
        }
        char16_t const c = in[i];
        // For Windows-1252, each unit that is not a surrogate is looked up on its own, while
        // surrogates fall through to the pair cases below, where holds rejects every pair.
        if (format == SaveFormat::AnsiText && !isHighSurrogate(c) && !isLowSurrogate(c)) {
            lost += holds(c) ? 0 : 1;
        } else if (isHighSurrogate(c) && i + 1 == count) {
            waiting = c;
        } else if (isHighSurrogate(c) && isLowSurrogate(in[i + 1])) {
            lost += holds(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(in[i + 1]) - 0xDC00))
                        ? 0
                        : 1;
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            ++lost;
        } else {
            lost += holds(c) ? 0 : 1;
        }
        ++i;
    }
}

void UnsavableCounter::count(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    // A byte part ends any pair left waiting, just as TextEncoder::encode does.
    if (waiting != 0) {
        waiting = 0;
        ++lost;
    }
    // Windows-1252 and UTF-8 hold every character of the code page; XML not every one.
    if (format == SaveFormat::OpenDocument) {
        // A 0/1 table built once, so each byte costs one lookup; lost grows by one for each byte
        // whose character XML cannot hold.
        static const auto held = [] {
            std::array<std::uint8_t, 256> table{};
            for (std::size_t byte = 0; byte < 256; ++byte) {
                table[byte] = xmlHolds(windows1252Table()[byte]) ? 1 : 0;
            }
            return table;
        }();
        for (auto const byte : bytes) {
            lost += 1 - held[byte];
        }
    }
}

std::size_t UnsavableCounter::finish() {
    if (waiting != 0) {
        waiting = 0;
        ++lost;
    }
    return lost;
}

}  // namespace lumvex
