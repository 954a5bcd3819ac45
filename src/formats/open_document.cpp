#include "formats/open_document.h"

#include <algorithm>
#include <utility>

#include "formats/text_encoding.h"

namespace lumvex {
namespace {

constexpr char kMimeType[] = "application/vnd.oasis.opendocument.text";

constexpr char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

constexpr char kContentHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
    "<office:body><office:text>";
constexpr char kContentTail[] = "</office:text></office:body></office:document-content>\n";

// Printable ASCII that XML takes as it is: most of a text, copied a run at a time.
bool plain(char16_t c) {
    return c > u' ' && c < 0x7F && c != u'<' && c != u'>' && c != u'&';
}

}  // namespace

bool xmlHolds(char32_t code) {
    if (code < 0x20) {
        return code == U'\t' || code == U'\n' || code == U'\r';
    }
    return !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
           code <= 0x10FFFF;
}

ContentXml::ContentXml(std::string& out) : out(out) {
    out += kContentHead;
    out += "<text:p>";
}

void ContentXml::add(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (highHalf == 0 && !afterCr && plain(text[i])) {
            auto const from = i;
            while (i < text.size() && plain(text[i])) {
                ++i;
            }
            auto const at = out.size();
            out.resize(at + (i - from));
            std::transform(text.begin() + static_cast<std::ptrdiff_t>(from),
                           text.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + at,
                           [](char16_t c) { return static_cast<char>(c); });
            spaces = 0;
            atStart = false;
            continue;
        }
        char16_t const c = text[i++];
        if (highHalf != 0) {
            auto const high = std::exchange(highHalf, char16_t{0});
            if (isLowSurrogate(c)) {
                character(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(c) - 0xDC00));
                continue;
            }
            character(high);
        }
        if (std::exchange(afterCr, false) && c == u'\n') {
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            afterCr = c == u'\r';
            paragraphBreak();
        } else if (isHighSurrogate(c)) {
            highHalf = c;
        } else {
            character(c);
        }
    }
}

void ContentXml::finish() {
    if (highHalf != 0) {
        character(std::exchange(highHalf, char16_t{0}));
    }
    out += "</text:p>";
    out += kContentTail;
}

// XML collapses white space, so every space after the first of a run is spelled out.
void ContentXml::character(char32_t code) {
    if (code == U' ') {
        if (spaces++ == 0 && !atStart) {
            out += ' ';
        } else {
            out += "<text:s/>";
        }
        return;
    }
    spaces = 0;
    atStart = false;
    switch (code) {
        case U'\t':
            out += "<text:tab/>";
            break;
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'&':
            out += "&amp;";
            break;
        default:
            appendUtf8(out, xmlHolds(code) ? code : 0xFFFD);
    }
}

void ContentXml::paragraphBreak() {
    out += "</text:p><text:p>";
    spaces = 0;
    atStart = true;
}

Status beginOpenDocument(ZipWriter& zip, std::uint64_t contentSize, std::uint32_t contentCrc) {
    if (auto status = zip.add("mimetype", kMimeType); !status) {
        return status;
    }
    if (auto status = zip.add("META-INF/manifest.xml", kManifest); !status) {
        return status;
    }
    return zip.begin("content.xml", contentSize, contentCrc);
}

std::string openDocumentFile(std::u16string_view text) {
    std::string content;
    content.reserve(text.size() + text.size() / 4 + 256);
    ContentXml xml(content);
    xml.add(text);
    xml.finish();

    std::string file;
    ZipWriter zip([&file](std::string_view bytes) {
        file += bytes;
        return Status::success();
    });
    // Writing into memory cannot fail.
    static_cast<void>(beginOpenDocument(zip, content.size(), crc32(content)));
    static_cast<void>(zip.write(content));
    static_cast<void>(zip.finish());
    return file;
}

}  // namespace lumvex
