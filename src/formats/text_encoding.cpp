/*
 * Gives the surrogate tests and UTF-8 append used by both writers, and counts or encodes a whole
 * text at once: OpenDocument through openDocumentFile, plain formats in one TextEncoder pass.
 */
#include "formats/text_encoding.h"

#include "formats/open_document.h"
#include "formats/text_encoder.h"
#include "kernels/utf8_writer.h"

namespace lumvex {

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
    char bytes[4];
    out.append(bytes, putUtf8(bytes, code));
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
    // Sized for the encoder's worst case and trimmed to where finish stopped; 10 units, for
    // example, reserve 33 bytes.
    std::string out(TextEncoder::kBytesPerUnit * text.size() + TextEncoder::kFinishBytes, '\0');
    TextEncoder encoder(format);
    auto* end = encoder.finish(encoder.encode(text, out.data()));
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

}  // namespace lumvex
