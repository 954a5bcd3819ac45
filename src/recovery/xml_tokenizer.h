#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "recovery/utf8_decoder.h"

namespace lumvex::recovery {

// A start, end or empty-element tag as far as the tokenizer keeps it.
struct XmlTag {
    std::string_view name;   // qualified; empty when it had none or a longer one than is kept
    std::string_view local;  // the name after its last ':'
    bool closing = false;    // </…>
    bool empty = false;      // <…/>
    // The value of the one attribute asked for (its first bytes), where the tag has it.
    std::optional<std::string_view> attribute;
};

// What the tokenizer found next. Texts are valid up to the next call.
struct XmlToken {
    enum Kind : std::uint8_t {
        kNone,        // the input is used up
        kText,        // printable ASCII other than '<' and '&', as it stands
        kCharacter,   // a character decoded from UTF-8 or from a reference
        kPassedOver,  // character data that is not taken, undecoded, a piece at a time
        kTag,
    };
    Kind kind = kNone;
    std::string_view text;  // of kText and kPassedOver
    char32_t code = 0;      // of kCharacter
    XmlTag tag;             // of kTag
};

// What "&name;" stands for: one of the five predefined entities or a character reference
// gives a character; a character reference without digits, with bad ones, to zero or beyond
// the last code point gives nothing; any other name stands as it was written, for nothing a
// document defines is expanded.
struct XmlReference {
    enum Kind : std::uint8_t { kCharacter, kNothing, kItself };
    Kind kind;
    char32_t code;
};
XmlReference resolveXmlReference(std::string_view name);

// Takes XML fed in pieces apart into tags and character data, also where it is cut off or
// broken: it knows the syntax and no format. Damage is taken as it comes: a '<' inside a
// tag starts a new one; a tag inside a comment or an instruction ends it (damage made its
// start); a stray '<' is left out and a stray '&' stands as text; what is no UTF-8 is left
// out. Memory is fixed: names and values are kept only up to a few bytes.
class XmlTokenizer {
  public:
    static constexpr std::size_t kNameKept = 24;
    static constexpr std::size_t kValueKept = 24;
    static constexpr std::size_t kReferenceKept = 12;

    // `attribute`: the local name of the attribute whose value the tags carry, if any.
    explicit XmlTokenizer(std::string_view attribute) : keptName(attribute) {}
    XmlTokenizer(const XmlTokenizer&) = delete;
    XmlTokenizer& operator=(const XmlTokenizer&) = delete;

    // The next piece of the input, which is read up to `next` giving kNone.
    void input(const std::uint8_t* data, std::size_t size) {
        cursor = data;
        inputEnd = data + size;
    }
    const XmlToken& next();
    // Whether the character data from here on is text (kText, kCharacter) or is passed
    // over (kPassedOver); asked where character data starts.
    void takeText(bool taking) { takingText = taking; }
    // The end of the input: a tag, reference or character left open there is dropped.
    void finish() {
        utf8.reset();
        state = State::Text;
    }

  private:
    using Byte = const std::uint8_t*;
    enum class State : std::uint8_t {
        Text,
        Reference,  // after '&'
        // A tag.
        TagOpen,  // after '<'
        TagName,
        TagBody,  // attributes, up to '>'
        AttributeName,
        AttributeValue,
        // What is no tag, from here on.
        Comment,
        CData,
        Declaration,      // <!DOCTYPE …> and other <!…>, up to its '>'
        DeclarationOpen,  // after a '<' within a declaration
        SectionOpen,      // after a '<' within a comment or an instruction
        Instruction,      // <?…?>
    };

    // Each takes input from `p` in its state, may find a token, and returns where it stopped.
    Byte step(Byte p, Byte end);
    Byte takeText(Byte p, Byte end);
    Byte passOver(Byte p, Byte end);
    Byte readTag(Byte p, Byte end);
    Byte tagOpen(Byte p);
    Byte readTagName(Byte p, Byte end);
    Byte tagBody(Byte p, Byte end);
    Byte readAttributeName(Byte p, Byte end);
    Byte readAttributeValue(Byte p, Byte end);
    void endAttribute();
    void endTag();
    // What is rarer, in xml_tokenizer.cpp.
    Byte readReference(Byte p, Byte end);
    Byte readSection(Byte p, Byte end);
    Byte declaration(Byte p);
    Byte declarationOpen(Byte p);
    Byte section(Byte p);
    Byte sectionOpen(Byte p);
    Byte characterSection(Byte p);
    void endReference();
    void decode(std::uint8_t byte);

    void found(XmlToken::Kind kind, std::string_view text) {
        token.kind = kind;
        token.text = text;
    }
    static bool isNameEnd(std::uint8_t byte) { return kNameEnds[byte]; }

    // Bytes that end a tag's name or an attribute's name.
    static constexpr std::array<bool, 256> kNameEnds = [] {
        std::array<bool, 256> ends{};
        for (int byte = 0; byte <= ' '; ++byte) {
            ends[std::size_t(byte)] = true;
        }
        for (char c : {'/', '>', '<', '=', '"', '\''}) {
            ends[static_cast<unsigned char>(c)] = true;
        }
        return ends;
    }();
    // Bytes of text that stand for themselves: printable ASCII but '<' and '&'.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int byte = ' '; byte < 0x7F; ++byte) {
            plain[std::size_t(byte)] = byte != '<' && byte != '&';
        }
        return plain;
    }();

    Byte cursor = nullptr;
    Byte inputEnd = nullptr;
    XmlToken token;
    std::string_view keptName;
    bool takingText = false;
    State state = State::Text;
    State resume = State::Text;  // the comment or instruction a '<' stands in
    Utf8Decoder utf8;
    // The tag being read.
    bool closing = false;
    bool emptyTag = false;
    char name[kNameKept];
    std::size_t nameLength = 0;
    std::size_t localStart = 0;  // after the name's last ':'
    char attributeName[kNameKept];
    std::size_t attributeNameLength = 0;
    char value[kValueKept];
    std::size_t valueLength = 0;
    std::uint8_t quote = 0;
    char kept[kValueKept];
    std::optional<std::size_t> keptLength;
    // "&", the reference's name, ";".
    char reference[kReferenceKept + 2] = {'&'};
    std::size_t referenceLength = 0;
    // Comments, sections and declarations: how much of their end has been seen.
    std::uint8_t endMatched = 0;
    int bracketDepth = 0;
    char declarationStart[7];  // to tell "<!--" and "<![CDATA[" from a declaration
    std::size_t declarationStartLength = 0;
    bool takingSection = false;        // whether the CDATA section's text is taken
    std::uint8_t pendingBrackets = 0;  // "]" that turned out to be the section's text
};

// The way of every tag and every piece of text is defined here, inline, for the reader's
// loop to fold it in: one call a token costs about a tenth of the speed.

inline const XmlToken& XmlTokenizer::next() {
    token.kind = XmlToken::kNone;
    Byte p = cursor;
    Byte const end = inputEnd;
    while (p < end && token.kind == XmlToken::kNone) {
        p = step(p, end);
    }
    cursor = p;
    return token;
}

inline XmlTokenizer::Byte XmlTokenizer::step(Byte p, Byte end) {
    if (state == State::Text) {
        return takingText ? takeText(p, end) : passOver(p, end);
    }
    if (state <= State::AttributeValue) {
        return state == State::Reference ? readReference(p, end) : readTag(p, end);
    }
    return readSection(p, end);
}

inline XmlTokenizer::Byte XmlTokenizer::takeText(Byte p, Byte end) {
    while (p < end) {
        Byte const run = p;
        if (utf8.between()) {
            while (p < end && kPlain[*p]) {
                ++p;
            }
        }
        if (p != run) {
            found(XmlToken::kText, {reinterpret_cast<const char*>(run), std::size_t(p - run)});
            return p;
        }
        std::uint8_t const byte = *p++;
        if (byte == '<') {
            utf8.reset();
            state = State::TagOpen;
            return p;
        }
        if (byte == '&') {
            utf8.reset();
            referenceLength = 0;
            state = State::Reference;
            return p;
        }
        if (utf8.decode(byte, token.code)) {
            token.kind = XmlToken::kCharacter;
            return p;
        }
    }
    return p;
}

// Kept by the reader in case damage took the tag that opened the text: its closing tag tells.
inline XmlTokenizer::Byte XmlTokenizer::passOver(Byte p, Byte end) {
    auto const* open = static_cast<Byte>(std::memchr(p, '<', std::size_t(end - p)));
    Byte const stop = open == nullptr ? end : open;
    if (stop != p) {
        found(XmlToken::kPassedOver, {reinterpret_cast<const char*>(p), std::size_t(stop - p)});
    }
    if (open == nullptr) {
        return end;
    }
    state = State::TagOpen;
    return open + 1;
}

// A tag up to its end, or as far as the input goes.
inline XmlTokenizer::Byte XmlTokenizer::readTag(Byte p, Byte end) {
    while (p < end && state >= State::TagOpen && state <= State::AttributeValue) {
        if (state == State::TagBody) {
            p = tagBody(p, end);
        } else if (state == State::AttributeName) {
            p = readAttributeName(p, end);
        } else if (state == State::AttributeValue) {
            p = readAttributeValue(p, end);
        } else if (state == State::TagName) {
            p = readTagName(p, end);
        } else {
            p = tagOpen(p);
        }
    }
    return p;
}

inline XmlTokenizer::Byte XmlTokenizer::tagOpen(Byte p) {
    closing = false;
    emptyTag = false;
    nameLength = 0;
    localStart = 0;
    attributeNameLength = 0;
    keptLength.reset();
    switch (*p) {
        case '/':
            closing = true;
            state = State::TagName;
            return p + 1;
        case '!':
            state = State::Declaration;
            endMatched = 0;
            declarationStartLength = 0;
            bracketDepth = 0;
            return p + 1;
        case '?':
            state = State::Instruction;
            endMatched = 0;
            return p + 1;
        case '<':
            return p + 1;  // the '<' before was a stray one
        default:
            // A byte that starts no name: a stray '<' in damaged text.
            state = isNameEnd(*p) ? State::Text : State::TagName;
            return p;
    }
}

inline XmlTokenizer::Byte XmlTokenizer::readTagName(Byte p, Byte end) {
    auto length = nameLength;
    for (; p < end && !isNameEnd(*p); ++p) {
        if (length < kNameKept) {
            name[length] = static_cast<char>(*p);
            localStart = *p == ':' ? length + 1 : localStart;
        }
        ++length;
    }
    nameLength = std::min(length, kNameKept + 1);
    if (p < end) {
        state = State::TagBody;
    }
    return p;
}

inline XmlTokenizer::Byte XmlTokenizer::tagBody(Byte p, Byte end) {
    for (; p < end; ++p) {
        std::uint8_t const byte = *p;
        if (byte <= ' ' || byte == '=') {
            continue;  // between attributes, or between a name and its value
        }
        if (byte == '/') {
            emptyTag = true;
            continue;
        }
        if (!isNameEnd(byte)) {
            emptyTag = false;
            attributeName[0] = static_cast<char>(byte);
            attributeNameLength = 1;
            state = State::AttributeName;
        } else if (byte == '"' || byte == '\'') {
            quote = byte;
            valueLength = 0;
            state = State::AttributeValue;
        } else if (byte == '>') {
            endTag();
        } else {
            state = State::TagOpen;  // '<': a tag cut off by damage, the new one counts
        }
        return p + 1;
    }
    return p;
}

inline XmlTokenizer::Byte XmlTokenizer::readAttributeName(Byte p, Byte end) {
    auto length = attributeNameLength;
    for (; p < end && !isNameEnd(*p); ++p) {
        if (length < kNameKept) {
            attributeName[length++] = static_cast<char>(*p);
        }
    }
    attributeNameLength = length;
    if (p < end) {
        state = State::TagBody;
    }
    return p;
}

inline XmlTokenizer::Byte XmlTokenizer::readAttributeValue(Byte p, Byte end) {
    auto length = valueLength;
    for (; p < end && *p != quote && *p != '<'; ++p) {
        if (length < kValueKept) {
            value[length] = static_cast<char>(*p);
        }
        ++length;
    }
    valueLength = length;
    if (p == end) {
        return p;
    }
    if (*p == '<') {
        state = State::TagOpen;  // no '<' in a value: the tag was cut off
    } else {
        endAttribute();
        state = State::TagBody;
    }
    return p + 1;
}

inline void XmlTokenizer::endAttribute() {
    if (!keptName.empty()) {
        std::string_view const qualified(attributeName, attributeNameLength);
        auto const colon = qualified.rfind(':');
        if (qualified.substr(colon == std::string_view::npos ? 0 : colon + 1) == keptName) {
            keptLength = std::min(valueLength, kValueKept);
            std::memcpy(kept, value, *keptLength);
        }
    }
    attributeNameLength = 0;
}

inline void XmlTokenizer::endTag() {
    state = State::Text;
    token.kind = XmlToken::kTag;
    auto& tag = token.tag;
    if (nameLength <= kNameKept) {
        tag.name = {name, nameLength};
        tag.local = tag.name.substr(localStart);
    } else {
        tag.name = tag.local = {};
    }
    tag.closing = closing;
    tag.empty = emptyTag;
    tag.attribute.reset();
    if (keptLength) {
        tag.attribute = std::string_view(kept, *keptLength);
    }
}

}  // namespace lumvex::recovery
