/*
 * Buffers UTF-16 units, up to 8192 at a time, for `out`. A separator is written only when text
 * follows it on an open line. After a failed write, `status` keeps that failure and later blocks
 * are dropped.
 */
#include "recovery/text_lines.h"

#include <algorithm>

namespace lumvex::recovery {

TextLines::TextLines(RecoveredText& out) : out(out), buffer(new char16_t[kCapacity]) {}

void TextLines::put(std::string_view ascii) {
    // Empty text returns here, before the separator, so it lays down nothing.
    if (ascii.empty()) {
        return;
    }
    if (pendingSeparator != kNone) {
        putSeparator();
    }
    lineOpen = true;
    while (!ascii.empty()) {
        auto const count = std::min(ascii.size(), kCapacity - used);
        std::copy_n(ascii.begin(), count, buffer.get() + used);
        used += count;
        ascii.remove_prefix(count);
        if (used == kCapacity) {
            flushBuffer();
        }
    }
}

void TextLines::putCharacter(char32_t code, bool spacesCollapse) {
    if (code == u'\t') {
        separate(kTab);
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code == u' ' && spacesCollapse)) {
        separate(kSpace);
    } else if (code >= 0x10000) {
        if (code > 0x10FFFF) {
            return;
        }
        // E.g. U+1F600: 0xF600 gives 0xD83D, then 0xDE00.
        code -= 0x10000;
        put(static_cast<char16_t>(0xD800 + (code >> 10)));
        put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else if (code < 0xD800 || code > 0xDFFF) {
        put(static_cast<char16_t>(code));
    }
}

void TextLines::putSeparator() {
    auto const separator = pendingSeparator;
    // Cleared before `put`, which would otherwise lay it down again.
    pendingSeparator = kNone;
    if (!lineOpen) {
        return;  // nothing at a line's start
    }
    if (separator == kLine) {
        put(u'\n');
        lineOpen = false;
    } else {
        put(separator == kTab ? u'\t' : u' ');
    }
}

void TextLines::flushBuffer() {
    if (used != 0 && status) {
        status = out.write({buffer.get(), used});
    }
    used = 0;
}

Status TextLines::flush() {
    if (lineOpen) {
        // `put` flushes whenever the buffer fills, so a unit is always free here.
        buffer[used++] = u'\n';
        lineOpen = false;
    }
    pendingSeparator = kNone;
    flushBuffer();
    return status;
}

}  // namespace lumvex::recovery
