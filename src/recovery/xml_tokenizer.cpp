#include "recovery/xml_tokenizer.h"

namespace lumvex::recovery {
namespace {

bool isReferenceByte(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '#';
}

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "#228" or "#xE4": zero where the digits are none, bad or beyond the last code point.
char32_t characterReference(std::string_view name) {
    bool const hex = name[1] == 'x' || name[1] == 'X';
    char32_t code = 0;
    for (char c : name.substr(hex ? 2 : 1)) {
        int const digit = digitValue(c, hex);
        if (digit < 0) {
            return 0;
        }
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF) {
            return 0;
        }
    }
    return code;
}

}  // namespace

XmlReference resolveXmlReference(std::string_view name) {
    struct Entity {
        std::string_view name;
        char32_t code;
    };
    static constexpr Entity kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (auto const& entity : kPredefined) {
        if (name == entity.name) {
            return {XmlReference::kCharacter, entity.code};
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        auto const code = characterReference(name);
        return {code == 0 ? XmlReference::kNothing : XmlReference::kCharacter, code};
    }
    return {XmlReference::kItself, 0};
}

void XmlTokenizer::decode(std::uint8_t byte) {
    if (utf8.decode(byte, token.code)) {
        token.kind = XmlToken::kCharacter;
    }
}

XmlTokenizer::Byte XmlTokenizer::readReference(Byte p, Byte end) {
    for (; p < end; ++p) {
        if (*p == ';') {
            state = State::Text;
            endReference();
            return p + 1;
        }
        if (referenceLength == kReferenceKept || !isReferenceByte(*p)) {
            // No reference: a stray '&', written as it stands; the byte goes on as text.
            state = State::Text;
            found(XmlToken::kText, {reference, referenceLength + 1});
            return p;
        }
        reference[1 + referenceLength++] = static_cast<char>(*p);
    }
    return p;
}

void XmlTokenizer::endReference() {
    auto const meaning = resolveXmlReference({reference + 1, referenceLength});
    if (meaning.kind == XmlReference::kCharacter) {
        token.kind = XmlToken::kCharacter;
        token.code = meaning.code;
    } else if (meaning.kind == XmlReference::kItself) {
        reference[referenceLength + 1] = ';';
        found(XmlToken::kText, {reference, referenceLength + 2});
    }
}

// Comments, instructions, declarations and CDATA sections up to their end, or up to a
// character of a CDATA section's text.
XmlTokenizer::Byte XmlTokenizer::readSection(Byte p, Byte end) {
    while (p < end && token.kind == XmlToken::kNone && state >= State::Comment) {
        if (state == State::CData) {
            p = characterSection(p);
        } else if (state == State::Declaration) {
            p = declaration(p);
        } else if (state == State::DeclarationOpen) {
            p = declarationOpen(p);
        } else if (state == State::SectionOpen) {
            p = sectionOpen(p);
        } else {
            p = section(p);  // a comment or an instruction
        }
    }
    return p;
}

// "<!--" and "<![CDATA[" are told by their first bytes; anything else is a declaration,
// passed over up to its '>' with its internal subset.
XmlTokenizer::Byte XmlTokenizer::declaration(Byte p) {
    std::uint8_t const byte = *p;
    if (declarationStartLength < sizeof declarationStart) {
        declarationStart[declarationStartLength++] = static_cast<char>(byte);
        std::string_view const seen(declarationStart, declarationStartLength);
        if (seen == "--" || seen == "[CDATA[") {
            state = seen == "--" ? State::Comment : State::CData;
            takingSection = takingText;
            endMatched = 0;
            return p + 1;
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
    }
    return p + 1;
}

// Within a document type declaration only "<!" and "<?" open anything; other bytes mean
// that damage made the declaration, and a tag starts here.
XmlTokenizer::Byte XmlTokenizer::declarationOpen(Byte p) {
    if (*p == '!' || *p == '?') {
        state = State::Declaration;
        return p + 1;
    }
    state = State::TagOpen;
    return p;
}

XmlTokenizer::Byte XmlTokenizer::section(Byte p) {
    std::uint8_t const byte = *p;
    bool const comment = state == State::Comment;
    if (byte == '>' && endMatched >= (comment ? 2 : 1)) {
        state = State::Text;
        return p + 1;
    }
    if (byte == '<') {
        resume = state;
        state = State::SectionOpen;
    }
    endMatched = byte == (comment ? '-' : '?') ? std::uint8_t(std::min(endMatched + 1, 2)) : 0;
    return p + 1;
}

// Office documents put no tags in comments and instructions: a tag here means that damage
// made the "<!--" or "<?", and the tag counts.
XmlTokenizer::Byte XmlTokenizer::sectionOpen(Byte p) {
    std::uint8_t const byte = *p;
    bool const tag = byte == '/' || (!isNameEnd(byte) && byte != '!' && byte != '?' && byte != '-');
    state = tag ? State::TagOpen : resume;
    return p;
}

XmlTokenizer::Byte XmlTokenizer::characterSection(Byte p) {
    if (pendingBrackets > 0) {
        --pendingBrackets;
        decode(']');
        return p;
    }
    std::uint8_t const byte = *p;
    if (byte == '>' && endMatched >= 2) {
        state = State::Text;
    } else if (byte == ']') {
        endMatched = std::uint8_t(std::min(endMatched + 1, 2));
    } else if (takingSection && endMatched > 0) {
        // "]" or "]]" that did not end the section were text: they go first, then the byte.
        pendingBrackets = endMatched;
        endMatched = 0;
        return p;
    } else {
        if (takingSection) {
            decode(byte);
        }
        endMatched = 0;
    }
    return p + 1;
}

}  // namespace lumvex::recovery
