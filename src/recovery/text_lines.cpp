#include "recovery/text_lines.h"

namespace lumvex::recovery {

TextLines::TextLines(RecoveredText& out) : out(out), buffer(new char16_t[kCapacity]) {}

void TextLines::putSeparator() {
    auto const separator = pendingSeparator;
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
        buffer[used++] = u'\n';
        lineOpen = false;
    }
    pendingSeparator = kNone;
    flushBuffer();
    return status;
}

}  // namespace lumvex::recovery
