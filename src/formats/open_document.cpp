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

// zlib's fastest level: its output is a fifth of the text or less, and any slower level
// would take the save below half the speed of a plain text save (bench/odt_save_bench).
constexpr int kContentLevel = 1;

// The longest XML a unit can become: a line break closes one paragraph and opens the next.
constexpr std::uint64_t kLongestUnitXml = sizeof "</text:p><text:p>" - 1;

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

namespace {

// How far from `i` the text can be copied as UTF-8 without a look at the state: characters
// that XML takes as they are, and single spaces between them. Returns the end, and in
// `bytes` the length of its UTF-8; `afterSpace` says whether a space came last before `i`,
// or the paragraph's start, where a space must be spelled out.
std::size_t plainStretch(std::u16string_view text, std::size_t i, bool afterSpace,
                         std::size_t& bytes) {
    bytes = 0;
    for (; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (c == u' ') {
            if (afterSpace) {
                break;
            }
            afterSpace = true;
            ++bytes;
            continue;
        }
        if (c < 0x80) {
            if (c < u' ' || c == u'<' || c == u'>' || c == u'&') {
                break;
            }
            ++bytes;
        } else if (c < 0x800) {
            bytes += 2;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) {
            break;  // halves of a pair and the non-characters
        } else {
            bytes += 3;
        }
        afterSpace = false;
    }
    return i;
}

}  // namespace

void ContentXml::add(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (highHalf == 0 && !afterCr) {
            std::size_t bytes = 0;
            bool const afterSpace = spaces > 0 || atStart;
            auto const end = plainStretch(text, i, afterSpace, bytes);
            if (end > i) {
                auto const at = out.size();
                out.resize(at + bytes);
                char* p = out.data() + at;
                for (; i < end; ++i) {
                    unsigned const c = text[i];
                    if (c < 0x80) {
                        *p++ = static_cast<char>(c);
                    } else if (c < 0x800) {
                        *p++ = static_cast<char>(0xC0 | (c >> 6));
                        *p++ = static_cast<char>(0x80 | (c & 0x3F));
                    } else {
                        *p++ = static_cast<char>(0xE0 | (c >> 12));
                        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                        *p++ = static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
                spaces = text[end - 1] == u' ' ? 1 : 0;
                atStart = false;
                continue;
            }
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

std::uint64_t contentXmlSizeAtMost(std::uint64_t units) {
    return sizeof kContentHead + sizeof "<text:p>" + units * kLongestUnitXml + sizeof "</text:p>" +
           sizeof kContentTail;
}

Status beginOpenDocument(ZipWriter& zip, std::uint64_t contentSizeAtMost) {
    if (auto status = zip.add("mimetype", kMimeType); !status) {
        return status;
    }
    if (auto status = zip.add("META-INF/manifest.xml", kManifest); !status) {
        return status;
    }
    return zip.beginDeflated("content.xml", contentSizeAtMost, kContentLevel);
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
    static_cast<void>(beginOpenDocument(zip, content.size()));
    static_cast<void>(zip.write(content));
    static_cast<void>(zip.finish());
    return file;
}

}  // namespace lumvex
