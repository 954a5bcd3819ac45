#include "formats/text_encoding.h"

#include "formats/open_document.h"
#include "formats/text_encoder.h"

namespace lumvex {

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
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
    UnsavableCounter counter(format);
    counter.count(text);
    return counter.finish();
}

std::string encodeForSave(std::u16string_view text, SaveFormat format) {
    if (format == SaveFormat::OpenDocument) {
        return openDocumentFile(text);
    }
    std::string out(TextEncoder::kBytesPerUnit * text.size() + TextEncoder::kFinishBytes, '\0');
    TextEncoder encoder(format);
    auto* end = encoder.finish(encoder.encode(text, out.data()));
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

}  // namespace lumvex
