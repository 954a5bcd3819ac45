#include "recovery/markup_text.h"

#include <algorithm>
#include <cstring>

namespace lumvex::recovery {
namespace {

constexpr std::size_t kMostSpaces = 1024;  // what one <text:s text:c="…"/> may ask for

std::size_t spaceCount(const std::optional<std::string_view>& value) {
    if (!value) {
        return 1;
    }
    std::size_t count = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') {
            break;
        }
        count = std::min(count * 10 + std::size_t(c - '0'), kMostSpaces);
    }
    return count;
}

// The name of the reference whose '&' stands at `at`: the bytes up to a ';', if one comes
// within the bytes a name is kept.
std::optional<std::string_view> referenceAt(std::string_view data, std::size_t at) {
    auto const name = data.substr(at + 1, XmlTokenizer::kReferenceKept + 1);
    auto const semicolon = name.find(';');
    if (semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    return name.substr(0, semicolon);
}

std::size_t index(Scope scope) {
    return static_cast<std::size_t>(scope);
}

}  // namespace

MarkupText::MarkupText(MarkupKind kind, TextLines& lines)
    : rules(markupRules(kind)), lines(lines), tokens(rules.attribute) {
    tokens.takeText(takesText());
}

void MarkupText::feed(const std::uint8_t* data, std::size_t size) {
    tokens.input(data, size);
    for (;;) {
        auto const& token = tokens.next();
        if (token.kind == XmlToken::kTag) {
            tag(token.tag);
            tokens.takeText(takesText());  // only a tag changes it
        } else if (token.kind == XmlToken::kPassedOver) {
            passedOver(token.text);
        } else if (token.kind == XmlToken::kText) {
            text(token.text);
        } else if (token.kind == XmlToken::kCharacter) {
            lines.putCharacter(token.code, rules.spacesCollapse);
        } else {
            return;
        }
    }
}

void MarkupText::finish() {
    tokens.finish();
    lines.separate(TextLines::kLine);
}

bool MarkupText::takesText() const {
    return depth[index(Scope::Skipped)] == 0 && (depth[index(Scope::Text)] > 0 || inTextElement);
}

void MarkupText::text(std::string_view ascii) {
    if (!rules.spacesCollapse) {
        lines.put(ascii);
        return;
    }
    for (char c : ascii) {
        if (c == ' ') {
            lines.separate(TextLines::kSpace);
        } else {
            lines.put(static_cast<char16_t>(c));
        }
    }
}

void MarkupText::passedOver(std::string_view data) {
    if (orphanLength + data.size() <= kOrphanKept) {
        std::memcpy(orphan + orphanLength, data.data(), data.size());
        orphanLength += data.size();
    } else {
        orphanLength = kOrphanKept + 1;
    }
}

void MarkupText::tag(const XmlTag& tag) {
    auto const orphanText = orphanLength <= kOrphanKept ? orphanLength : 0;
    orphanLength = 0;
    if (tag.name.empty()) {
        return;  // no name, or longer than any name the rules know
    }
    auto const* rule = rules.find(tag.name, tag.local);
    if (!tag.closing) {
        start(rule, tag);
        return;
    }
    if (orphanText > 0 && claimsOrphan(rule)) {
        takeOrphan(orphanText);
    }
    end(rule);
}

void MarkupText::start(const ElementRule* rule, const XmlTag& tag) {
    inTextElement = false;
    if (rule == nullptr || (rule->unlessIn != Scope::None && depth[index(rule->unlessIn)] > 0)) {
        return;
    }
    act(rule->role, tag);
    lines.separate(separator(tag.empty ? rule->empty : rule->start));
    if (!tag.empty && rule->scope != Scope::None) {
        ++depth[index(rule->scope)];
    }
}

void MarkupText::end(const ElementRule* rule) {
    inTextElement = false;
    if (rule == nullptr) {
        return;
    }
    auto const after = separator(rule->end);  // as the element stood, before its scope closes
    if (rule->scope != Scope::None) {
        auto& open = depth[index(rule->scope)];
        open = std::max(open - 1, 0);
    }
    lines.separate(after);
}

void MarkupText::act(Role role, const XmlTag& tag) {
    switch (role) {
        case Role::None:
            break;
        case Role::Text:
            inTextElement = !tag.empty;
            break;
        case Role::CellValue:
            inTextElement = !tag.empty && !cellShared;
            break;
        case Role::CellType:
            cellShared = tag.attribute == "s";
            break;
        case Role::Spaces:
            if (takesText()) {
                for (auto count = spaceCount(tag.attribute); count > 0; --count) {
                    lines.put(u' ');
                }
            }
            break;
    }
}

TextLines::Separator MarkupText::separator(Break kind) const {
    switch (kind) {
        case Break::None:
            break;
        case Break::Space:
            return TextLines::kSpace;
        case Break::Tab:
            return TextLines::kTab;
        case Break::Line:
            return TextLines::kLine;
        case Break::Paragraph:
            return depth[index(Scope::Cell)] > 0 ? TextLines::kSpace : TextLines::kLine;
    }
    return TextLines::kNone;
}

// Character data that stood where no text was taken, followed by the end tag of an element
// of text that never started (outside any other): damage took the start tag, and this was
// its text.
bool MarkupText::claimsOrphan(const ElementRule* rule) const {
    if (rule == nullptr || depth[index(Scope::Skipped)] > 0) {
        return false;
    }
    return (rule->role == Role::Text && !inTextElement) ||
           (rule->scope == Scope::Text && depth[index(Scope::Text)] == 0);
}

// The character data as the tokenizer would have taken it, but that a reference's name
// may be any bytes up to its ';'.
void MarkupText::takeOrphan(std::size_t length) {
    std::string_view const data(orphan, length);
    Utf8Decoder utf8;
    for (std::size_t i = 0; i < length; ++i) {
        if (data[i] == '&') {
            if (auto const name = referenceAt(data, i)) {
                putReference(*name);
                i += name->size() + 1;
                continue;
            }
        }
        char32_t code = 0;
        if (utf8.decode(static_cast<std::uint8_t>(data[i]), code)) {
            lines.putCharacter(code, rules.spacesCollapse);
        }
    }
}

// A reference as it stands, whatever its name's bytes.
void MarkupText::putReference(std::string_view name) {
    auto const meaning = resolveXmlReference(name);
    if (meaning.kind == XmlReference::kCharacter) {
        lines.putCharacter(meaning.code, rules.spacesCollapse);
    } else if (meaning.kind == XmlReference::kItself) {
        lines.put(u'&');
        for (char c : name) {
            lines.put(static_cast<unsigned char>(c));
        }
        lines.put(u';');
    }
}

}  // namespace lumvex::recovery
