/*
 * Builds a complete OpenDocument text file from UTF-16 text. openDocumentFile walks the text one
 * unit at a time: it turns each CR, LF or CRLF into a paragraph break, joins each surrogate pair
 * into one code point, and passes every other character to ParagraphWriter, which appends escaped
 * XML to the content string. The content sits between a fixed head and tail. It is then stored in
 * a zip after the mimetype and manifest entries.
 */
#include "output_document/open_document.h"

#include "output_document/text_encoding.h"
#include "output_document/zip_store.h"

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

// XML collapses white space, so every space after the first of a run is spelled out.
class ParagraphWriter {
  public:
    explicit ParagraphWriter(std::string& out) : out(out) { out += "<text:p>"; }

    void character(char32_t code) {
        if (code == U' ') {
            // Only the first space of a run is written as a plain space; each later one becomes
            // <text:s/>. At a paragraph start every space is spelled out. For example, "a␣␣b"
            // gives "a", " ", "<text:s/>", "b", and "␣␣x" gives "<text:s/><text:s/>x".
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
                // An unpaired surrogate arrives here as a value in D800–DFFF, and U+0000 arrives
                // as a value below 0x20. Both fail xmlHolds and are written as U+FFFD.
                appendUtf8(out, xmlHolds(code) ? code : 0xFFFD);
        }
    }

    // Resetting the counters makes the leading spaces of the next paragraph count as the start of
    // a run again.
    void paragraphBreak() {
        out += "</text:p><text:p>";
        spaces = 0;
        atStart = true;
    }

    void finish() { out += "</text:p>"; }

  private:
    std::string& out;
    int spaces = 0;
    bool atStart = true;
};

}  // namespace

bool xmlHolds(char32_t code) {
    if (code < 0x20) {
        return code == U'\t' || code == U'\n' || code == U'\r';
    }
    // Below 0x20 only tab, LF and CR pass. Above that, surrogates, FFFE, FFFF and anything beyond
    // 10FFFF are refused.
    return !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
           code <= 0x10FFFF;
}

std::string openDocumentFile(std::u16string_view text) {
    std::string content = kContentHead;
    // This is only a starting capacity; the string still grows when escapes or multi-byte UTF-8
    // need more room.
    content.reserve(text.size() + text.size() / 4 + 256);
    // The constructor opens the first <text:p>, so empty text still yields one empty paragraph
    // once finish closes it.
    ParagraphWriter paragraph(content);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CRLF counts as one break; a lone CR or LF is one break each. For example, "a\r\n\nb"
            // gives the paragraphs "a", "" and "b".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            paragraph.paragraphBreak();
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            paragraph.character(0x10000 + ((char32_t(c) - 0xD800) << 10) +
                                (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            paragraph.character(c);
        }
    }
    paragraph.finish();
    content += kContentTail;

    ZipStore zip;
    zip.add("mimetype", kMimeType);
    zip.add("META-INF/manifest.xml", kManifest);
    zip.add("content.xml", content);
    return zip.finish();
}

}  // namespace lumvex
