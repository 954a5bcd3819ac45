#include "recovery/markup_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumvex::recovery {
namespace {

constexpr std::size_t kMostSpaces = 1024;  // what one <text:s text:c="…"/> may ask for

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool startsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A name in `folder` (which ends in '/') that starts with one of `stems` and ends in ".xml".
bool partIn(std::string_view name, std::string_view folder,
            std::initializer_list<std::string_view> stems) {
    if (!startsNoCase(name, folder) || !endsNoCase(name, ".xml")) {
        return false;
    }
    auto const rest = name.substr(folder.size());
    if (rest.find('/') != std::string_view::npos) {
        return false;
    }
    return std::any_of(stems.begin(), stems.end(),
                       [&](std::string_view stem) { return startsNoCase(rest, stem); });
}

std::string_view localName(std::string_view name) {
    auto const colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Bytes that end a tag's name or an attribute's name.
constexpr std::array<bool, 256> kNameEnds = [] {
    std::array<bool, 256> ends{};
    for (int byte = 0; byte <= ' '; ++byte) {
        ends[std::size_t(byte)] = true;
    }
    for (char c : {'/', '>', '<', '=', '"', '\''}) {
        ends[static_cast<unsigned char>(c)] = true;
    }
    return ends;
}();

bool isNameEnd(std::uint8_t byte) {
    return kNameEnds[byte];
}

}  // namespace

MarkupKind markupKindOf(std::string_view name) {
    if (equalsNoCase(name, "content.xml")) {
        return MarkupKind::OpenDocument;
    }
    if (partIn(name, "word/",
               {"document", "header", "footer", "footnotes", "endnotes", "comments"})) {
        return MarkupKind::WordProcessing;
    }
    if (equalsNoCase(name, "xl/sharedStrings.xml")) {
        return MarkupKind::SharedStrings;
    }
    if (partIn(name, "xl/worksheets/", {"sheet"})) {
        return MarkupKind::Sheet;
    }
    if (partIn(name, "ppt/slides/", {"slide"}) ||
        partIn(name, "ppt/notesSlides/", {"notesSlide"})) {
        return MarkupKind::Presentation;
    }
    return MarkupKind::None;
}

MarkupKind markupKindOfRoot(std::string_view root) {
    using enum MarkupKind;
    struct Root {
        std::string_view name;
        MarkupKind kind;
    };
    static constexpr Root roots[] = {
        {"w:document", WordProcessing},
        {"w:hdr", WordProcessing},
        {"w:ftr", WordProcessing},
        {"w:footnotes", WordProcessing},
        {"w:endnotes", WordProcessing},
        {"w:comments", WordProcessing},
        {"sst", SharedStrings},
        {"worksheet", Sheet},
        {"p:sld", Presentation},
        {"p:notes", Presentation},
        {"office:document-content", OpenDocument},
    };
    for (auto const& candidate : roots) {
        if (candidate.name == root) {
            return candidate.kind;
        }
    }
    return None;
}

MarkupText::MarkupText(MarkupKind kind, TextLines& lines) : kind(kind), lines(lines) {}

bool MarkupText::takingText() const {
    if (skipDepth > 0) {
        return false;
    }
    return kind == MarkupKind::OpenDocument ? paragraphDepth > 0 : inText;
}

void MarkupText::feed(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + size;
    while (p < end) {
        if (state == State::Text) {
            text(p, end);
        } else {
            tag(p, end);
        }
    }
}

void MarkupText::finish() {
    partialNeeds = 0;
    state = State::Text;
    lines.separate(TextLines::kLine);
}

void MarkupText::text(const std::uint8_t*& p, const std::uint8_t* end) {
    if (!takingText()) {
        auto const* open = static_cast<const std::uint8_t*>(std::memchr(p, '<', size_t(end - p)));
        auto const* const stop = open == nullptr ? end : open;
        // Kept in case damage took the tag that opened the text: its closing tag tells.
        auto const size = std::size_t(stop - p);
        if (orphanLength + size <= kOrphanKept) {
            std::memcpy(orphan + orphanLength, p, size);
            orphanLength += size;
        } else {
            orphanLength = kOrphanKept + 1;
        }
        p = stop;
        if (open != nullptr) {
            ++p;
            state = State::TagOpen;
        }
        return;
    }
    while (p < end) {
        std::uint8_t const byte = *p++;
        if (byte == '<') {
            partialNeeds = 0;
            state = State::TagOpen;
            return;
        }
        if (byte == '&') {
            partialNeeds = 0;
            referenceLength = 0;
            state = State::Reference;
            return;
        }
        if (byte >= 0x20 && byte < 0x7F && partialNeeds == 0) {
            if (byte == ' ' && kind == MarkupKind::OpenDocument) {
                lines.separate(TextLines::kSpace);  // white space collapses in OpenDocument
            } else {
                lines.put(byte);
            }
        } else {
            characterData(byte);
        }
    }
}

// UTF-8 to units; what is not UTF-8 (damage, mostly) is left out.
void MarkupText::characterData(std::uint8_t byte) {
    if (byte < 0x80) {
        partialNeeds = 0;
        decodedUnit(byte);
    } else if (byte < 0xC0) {
        if (partialNeeds == 0) {
            return;
        }
        partial = (partial << 6) | (byte & 0x3F);
        if (--partialNeeds == 0) {
            decodedUnit(partial);
        } else if (partialNeeds == 2 && partial < 0x10) {
            partialNeeds = 0;  // overlong four-byte form
        } else if (partialNeeds == 1 && (partial < 0x20 || (partial >= 0x360 && partial < 0x380))) {
            partialNeeds = 0;  // overlong three-byte form, or a surrogate
        }
    } else if (byte < 0xC2) {
        partialNeeds = 0;  // overlong two-byte form
    } else if (byte < 0xE0) {
        partial = byte & 0x1F;
        partialNeeds = 1;
    } else if (byte < 0xF0) {
        partial = byte & 0x0F;
        partialNeeds = 2;
    } else if (byte < 0xF5) {
        partial = byte & 0x07;
        partialNeeds = 3;
    } else {
        partialNeeds = 0;
    }
}

void MarkupText::decodedUnit(char32_t code) {
    if (code == u'\t') {
        lines.separate(TextLines::kTab);
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
               (code == u' ' && kind == MarkupKind::OpenDocument)) {
        lines.separate(TextLines::kSpace);
    } else if (code >= 0x10000) {
        if (code > 0x10FFFF) {
            return;
        }
        code -= 0x10000;
        lines.put(static_cast<char16_t>(0xD800 + (code >> 10)));
        lines.put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else if (code < 0xD800 || code > 0xDFFF) {
        lines.put(static_cast<char16_t>(code));
    }
}

// "&…;": the five predefined entities and character references; anything else stands
// as it was written.
void MarkupText::endReference() {
    std::string_view const ref(reference, referenceLength);
    char32_t code = 0;
    if (ref == "lt") {
        code = '<';
    } else if (ref == "gt") {
        code = '>';
    } else if (ref == "amp") {
        code = '&';
    } else if (ref == "quot") {
        code = '"';
    } else if (ref == "apos") {
        code = '\'';
    } else if (ref.size() >= 2 && ref[0] == '#') {
        bool const hex = ref[1] == 'x' || ref[1] == 'X';
        auto digits = ref.substr(hex ? 2 : 1);
        bool valid = !digits.empty();
        for (char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                valid = false;
                break;
            }
            code = code * (hex ? 16 : 10) + char32_t(digit);
            if (code > 0x10FFFF) {
                valid = false;
                break;
            }
        }
        if (!valid || code == 0) {
            return;
        }
    } else {
        lines.put(u'&');
        for (char c : ref) {
            lines.put(static_cast<unsigned char>(c));
        }
        lines.put(u';');
        return;
    }
    decodedUnit(code);
}

void MarkupText::beginTag() {
    closing = false;
    emptyTag = false;
    nameLength = 0;
    attributeNameLength = 0;
    sharedCell = false;
    spaces = 1;
}

void MarkupText::attribute() {
    std::string_view const tagName(name, std::min(nameLength, kNameKept));
    std::string_view const attr = localName({attributeName, attributeNameLength});
    std::string_view const text(value, std::min(valueLength, kValueKept));
    auto const local = localName(tagName);
    if (kind == MarkupKind::Sheet && local == "c" && attr == "t") {
        sharedCell = text == "s";
    } else if (kind == MarkupKind::OpenDocument && local == "s" && attr == "c") {
        std::size_t count = 0;
        for (char c : text) {
            if (c < '0' || c > '9') {
                break;
            }
            count = std::min(count * 10 + std::size_t(c - '0'), kMostSpaces);
        }
        spaces = count;
    }
}

// Character data that stood where no text was taken, followed by the closing tag of a
// text element that never opened: damage took the opening tag, and this was its text.
void MarkupText::takeOrphan() {
    for (std::size_t i = 0; i < orphanLength; ++i) {
        std::uint8_t const byte = orphan[i];
        if (byte == '&') {
            referenceLength = 0;
            std::size_t k = i + 1;
            while (k < orphanLength && orphan[k] != ';' && referenceLength < kReferenceKept) {
                reference[referenceLength++] = static_cast<char>(orphan[k++]);
            }
            if (k < orphanLength && orphan[k] == ';') {
                endReference();
                i = k;
                continue;
            }
        }
        characterData(byte);
    }
    partialNeeds = 0;
}

void MarkupText::endTag() {
    state = State::Text;
    auto const orphanText = orphanLength <= kOrphanKept ? orphanLength : 0;
    orphanLength = 0;
    if (nameLength == 0 || nameLength > kNameKept) {
        return;  // no name, or longer than any name the rules know
    }
    std::string_view const tagName(name, nameLength);
    if (closing && orphanText > 0 && skipDepth == 0) {
        auto const local = localName(tagName);
        bool const textElement = kind == MarkupKind::OpenDocument
                                     ? paragraphDepth == 0 && (local == "p" || local == "h")
                                     : !inText && local == "t";
        if (textElement) {
            orphanLength = orphanText;
            takeOrphan();
            orphanLength = 0;
        }
    }
    if (closing) {
        onEnd(tagName);
    } else {
        onStart(tagName, emptyTag);
    }
}

void MarkupText::tag(const std::uint8_t*& p, const std::uint8_t* end) {
    while (p < end) {
        std::uint8_t const byte = *p;
        switch (state) {
            case State::Text:
                return;
            case State::Reference:
                if (byte == ';') {
                    ++p;
                    state = State::Text;
                    endReference();
                    return;
                }
                if (referenceLength < kReferenceKept &&
                    ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                     (byte >= '0' && byte <= '9') || byte == '#')) {
                    reference[referenceLength++] = static_cast<char>(byte);
                    ++p;
                    break;
                }
                // No reference: a stray '&', written as it stands; the byte goes on as text.
                state = State::Text;
                lines.put(u'&');
                for (std::size_t i = 0; i < referenceLength; ++i) {
                    lines.put(static_cast<unsigned char>(reference[i]));
                }
                return;
            case State::TagOpen:
                beginTag();
                if (byte == '/') {
                    closing = true;
                    state = State::TagName;
                    ++p;
                } else if (byte == '!') {
                    state = State::Declaration;
                    endMatched = 0;
                    referenceLength = 0;
                    bracketDepth = 0;
                    ++p;
                } else if (byte == '?') {
                    state = State::Instruction;
                    endMatched = 0;
                    ++p;
                } else if (byte == '<') {
                    ++p;  // the '<' before was a stray one
                } else if (!isNameEnd(byte)) {
                    state = State::TagName;
                } else {
                    state = State::Text;  // a stray '<' in damaged text
                    return;
                }
                break;
            case State::TagName: {
                const std::uint8_t* q = p;
                while (q < end && !isNameEnd(*q)) {
                    if (nameLength < kNameKept) {
                        name[nameLength] = static_cast<char>(*q);
                    }
                    ++nameLength;
                    ++q;
                }
                nameLength = std::min(nameLength, kNameKept + 1);
                p = q;
                if (p < end) {
                    state = State::TagBody;
                }
                break;
            }
            case State::TagBody:
                if (byte <= ' ') {
                    while (++p < end && *p <= ' ') {
                    }
                    break;
                }
                ++p;
                if (byte == '>') {
                    endTag();
                    return;
                }
                if (byte == '<') {
                    state = State::TagOpen;  // a tag cut off by damage: the new one counts
                } else if (byte == '/') {
                    emptyTag = true;
                } else if (byte == '"' || byte == '\'') {
                    quote = byte;
                    valueLength = 0;
                    state = State::AttributeValue;
                } else if (byte > ' ' && byte != '=') {
                    emptyTag = false;
                    attributeName[0] = static_cast<char>(byte);
                    attributeNameLength = 1;
                    state = State::AttributeName;
                }
                break;
            case State::AttributeName: {
                const std::uint8_t* q = p;
                while (q < end && !isNameEnd(*q)) {
                    if (attributeNameLength < kNameKept) {
                        attributeName[attributeNameLength++] = static_cast<char>(*q);
                    }
                    ++q;
                }
                p = q;
                if (p < end) {
                    state = State::TagBody;
                }
                break;
            }
            case State::AttributeValue: {
                const std::uint8_t* q = p;
                while (q < end && *q != quote && *q != '<') {
                    if (valueLength < kValueKept) {
                        value[valueLength] = static_cast<char>(*q);
                    }
                    ++valueLength;
                    ++q;
                }
                p = q;
                if (p == end) {
                    break;
                }
                if (*p == '<') {
                    state = State::TagOpen;  // no '<' in a value: the tag was cut off
                } else {
                    attribute();
                    attributeNameLength = 0;
                    state = State::TagBody;
                }
                ++p;
                break;
            }
            case State::Declaration:
                // "<!--" and "<![CDATA[" are told by their first bytes; anything else is a
                // declaration, passed over up to its '>' with its internal subset.
                ++p;
                if (referenceLength < 7) {
                    reference[referenceLength++] = static_cast<char>(byte);
                    std::string_view const seen(reference, referenceLength);
                    if (seen == "--") {
                        state = State::Comment;
                        endMatched = 0;
                        break;
                    }
                    if (seen == "[CDATA[") {
                        state = State::CData;
                        endMatched = 0;
                        break;
                    }
                }
                if (byte == '<') {
                    state = State::DeclarationOpen;
                } else if (byte == '[') {
                    ++bracketDepth;
                } else if (byte == ']') {
                    bracketDepth = std::max(bracketDepth - 1, 0);
                } else if (byte == '>' && bracketDepth == 0) {
                    state = State::Text;
                    return;
                }
                break;
            case State::DeclarationOpen:
                // Within a document type declaration only "<!" and "<?" open anything; other
                // bytes mean that damage made the declaration, and a tag starts here.
                if (byte == '!' || byte == '?') {
                    ++p;
                    state = State::Declaration;
                } else {
                    state = State::TagOpen;
                }
                break;
            case State::Comment:
            case State::Instruction: {
                auto const closer = state == State::Comment ? '-' : '?';
                ++p;
                if (byte == '>' && endMatched >= (state == State::Comment ? 2 : 1)) {
                    state = State::Text;
                    return;
                }
                if (byte == '<') {
                    resume = state;
                    state = State::SectionOpen;
                }
                endMatched = byte == closer ? std::uint8_t(std::min(endMatched + 1, 2)) : 0;
                break;
            }
            case State::SectionOpen:
                // Office documents put no tags in comments and instructions: a tag here
                // means that damage made the "<!--" or "<?", and the tag counts.
                state =
                    byte == '/' || (!isNameEnd(byte) && byte != '!' && byte != '?' && byte != '-')
                        ? State::TagOpen
                        : resume;
                break;
            case State::CData:
                ++p;
                if (byte == '>' && endMatched >= 2) {
                    state = State::Text;
                    return;
                }
                if (byte == ']') {
                    endMatched = std::uint8_t(std::min(endMatched + 1, 2));
                    break;
                }
                // "]" or "]]" that did not end the section were text.
                if (takingText()) {
                    for (int i = 0; i < endMatched; ++i) {
                        characterData(']');
                    }
                    characterData(byte);
                }
                endMatched = 0;
                break;
        }
    }
}

void MarkupText::onStart(std::string_view tagName, bool empty) {
    auto const local = localName(tagName);
    if (kind == MarkupKind::OpenDocument) {
        if (local == "p" || local == "h") {
            if (empty) {
                lines.separate(cellDepth > 0 ? TextLines::kSpace : TextLines::kLine);
            } else {
                // A paragraph within one (a note, a text box) stands apart from its text.
                lines.separate(TextLines::kSpace);
                ++paragraphDepth;
            }
        } else if (local == "s") {
            if (takingText()) {
                for (std::size_t i = 0; i < spaces; ++i) {
                    lines.put(u' ');
                }
            }
        } else if (local == "tab") {
            lines.separate(TextLines::kTab);
        } else if (local == "line-break") {
            lines.separate(TextLines::kLine);
        } else if (local == "table-cell" || local == "covered-table-cell") {
            if (empty) {
                lines.separate(TextLines::kTab);
            } else {
                ++cellDepth;
            }
        } else if (!empty && (tagName == "text:note-citation" || tagName == "dc:creator" ||
                              tagName == "dc:date" || tagName == "text:tracked-changes")) {
            ++skipDepth;
        }
        return;
    }
    // Office Open XML: text stands only in <t> (and a sheet cell's <v>), nothing else.
    inText = false;
    if (local == "t") {
        inText = !empty;
    } else if (local == "v") {
        inText = !empty && kind == MarkupKind::Sheet && !cellShared;
    } else if (local == "c" && kind == MarkupKind::Sheet) {
        cellShared = sharedCell;
    } else if (local == "tab") {
        if (tabStopsDepth == 0) {
            lines.separate(TextLines::kTab);
        }
    } else if (local == "br" || local == "cr") {
        lines.separate(TextLines::kLine);
    } else if (local == "p") {
        lines.separate(TextLines::kSpace);  // a text box's paragraph within a paragraph
    } else if (empty) {
        return;
    } else if (local == "tabs") {
        ++tabStopsDepth;
    } else if (local == "tc") {
        ++cellDepth;
    } else if (local == "Fallback" || local == "rPh") {
        ++skipDepth;  // the older copy of a drawing's text; phonetic readings
    }
}

void MarkupText::onEnd(std::string_view tagName) {
    auto const local = localName(tagName);
    auto const paragraphEnd = cellDepth > 0 ? TextLines::kSpace : TextLines::kLine;
    if (kind == MarkupKind::OpenDocument) {
        if (local == "p" || local == "h") {
            paragraphDepth = std::max(paragraphDepth - 1, 0);
            lines.separate(paragraphEnd);
        } else if (local == "table-cell" || local == "covered-table-cell") {
            cellDepth = std::max(cellDepth - 1, 0);
            lines.separate(TextLines::kTab);
        } else if (local == "table-row") {
            lines.separate(TextLines::kLine);
        } else if (tagName == "text:note-citation" || tagName == "dc:creator" ||
                   tagName == "dc:date" || tagName == "text:tracked-changes") {
            skipDepth = std::max(skipDepth - 1, 0);
        }
        return;
    }
    inText = false;
    if (local == "p" || local == "si") {
        lines.separate(paragraphEnd);
    } else if (local == "tc") {
        cellDepth = std::max(cellDepth - 1, 0);
        lines.separate(TextLines::kTab);
    } else if (local == "c" && kind == MarkupKind::Sheet) {
        lines.separate(TextLines::kTab);
    } else if (local == "tr" || local == "row") {
        lines.separate(TextLines::kLine);
    } else if (local == "tabs") {
        tabStopsDepth = std::max(tabStopsDepth - 1, 0);
    } else if (local == "Fallback" || local == "rPh") {
        skipDepth = std::max(skipDepth - 1, 0);
    }
}

}  // namespace lumvex::recovery
