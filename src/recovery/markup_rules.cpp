#include "recovery/markup_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>

namespace lumvex::recovery {
namespace {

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

template <std::size_t A, std::size_t B>
constexpr std::array<ElementRule, A + B> joined(const ElementRule (&a)[A],
                                                const ElementRule (&b)[B]) {
    std::array<ElementRule, A + B> all{};
    std::copy(std::begin(a), std::end(a), all.begin());
    std::copy(std::begin(b), std::end(b), all.begin() + A);
    return all;
}

using enum Break;

// Office Open XML, the same for documents, slides and a workbook's strings: text stands
// only in <t>, nothing else.
constexpr ElementRule kOfficeOpenXml[] = {
    {.name = "t", .role = Role::Text},
    {.name = "tab", .start = Tab, .empty = Tab, .unlessIn = Scope::TabStops},
    {.name = "br", .start = Line, .empty = Line},
    {.name = "cr", .start = Line, .empty = Line},
    // A paragraph within one (a text box's) stands apart from its text.
    {.name = "p", .start = Space, .empty = Space, .end = Paragraph},
    {.name = "si", .end = Paragraph},
    {.name = "tr", .end = Line},
    {.name = "row", .end = Line},
    {.name = "tc", .end = Tab, .scope = Scope::Cell},
    {.name = "tabs", .scope = Scope::TabStops},
    // The older copy of a drawing's text; phonetic readings.
    {.name = "Fallback", .scope = Scope::Skipped},
    {.name = "rPh", .scope = Scope::Skipped},
};

// A sheet's cells besides: a cell's value, unless it is a shared string's index.
constexpr ElementRule kSheetCells[] = {
    {.name = "c", .end = Tab, .role = Role::CellType},
    {.name = "v", .role = Role::CellValue},
};
constexpr auto kSheet = joined(kOfficeOpenXml, kSheetCells);

// OpenDocument: text stands in paragraphs and headings, however deep.
constexpr ElementRule kOpenDocument[] = {
    {.name = "p", .start = Space, .empty = Paragraph, .end = Paragraph, .scope = Scope::Text},
    {.name = "h", .start = Space, .empty = Paragraph, .end = Paragraph, .scope = Scope::Text},
    {.name = "s", .role = Role::Spaces},
    {.name = "tab", .start = Tab, .empty = Tab},
    {.name = "line-break", .start = Line, .empty = Line},
    {.name = "table-cell", .empty = Tab, .end = Tab, .scope = Scope::Cell},
    {.name = "covered-table-cell", .empty = Tab, .end = Tab, .scope = Scope::Cell},
    {.name = "table-row", .end = Line},
    // A note's mark, an annotation's author and date, the deleted text of tracked changes.
    {.name = "text:note-citation", .scope = Scope::Skipped},
    {.name = "dc:creator", .scope = Scope::Skipped},
    {.name = "dc:date", .scope = Scope::Skipped},
    {.name = "text:tracked-changes", .scope = Scope::Skipped},
};

// Names of ASCII letters, digits, '-' and ':', up to 31 bytes; 32 rules at most: more
// stops the compilation.
constexpr MarkupRules indexed(MarkupRules rules) {
    auto& index = rules.index;
    for (std::size_t i = 0; i < rules.elements.size(); ++i) {
        auto const name = rules.elements[i].name;
        auto const bit = std::uint32_t(1) << i;
        index.first.at(static_cast<unsigned char>(name.at(0))) |= bit;
        index.last.at(static_cast<unsigned char>(name.back())) |= bit;
        index.length.at(name.size()) |= bit;
        if (name.find(':') != std::string_view::npos) {
            index.prefixed |= bit;
        }
    }
    return rules;
}

constexpr MarkupRules kNoRules{};
constexpr auto kOfficeOpenXmlRules = indexed({.elements = kOfficeOpenXml});
constexpr auto kSheetRules = indexed({.elements = kSheet, .attribute = "t"});
constexpr auto kOpenDocumentRules =
    indexed({.elements = kOpenDocument, .spacesCollapse = true, .attribute = "c"});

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

const MarkupRules& markupRules(MarkupKind kind) {
    switch (kind) {
        case MarkupKind::WordProcessing:
        case MarkupKind::SharedStrings:
        case MarkupKind::Presentation:
            return kOfficeOpenXmlRules;
        case MarkupKind::Sheet:
            return kSheetRules;
        case MarkupKind::OpenDocument:
            return kOpenDocumentRules;
        case MarkupKind::None:
            break;
    }
    return kNoRules;
}

// A name without a prefix compares with the local name, one with a prefix with the
// qualified name (the local name has no colon).
const ElementRule* MarkupRules::find(std::string_view qualifiedName, std::string_view local) const {
    auto bits = index.candidates(local);
    if (index.prefixed != 0) {
        bits |= index.candidates(qualifiedName) & index.prefixed;
    }
    for (; bits != 0; bits &= bits - 1) {
        auto const& rule = elements[std::size_t(std::countr_zero(bits))];
        if (rule.name == local || rule.name == qualifiedName) {
            return &rule;
        }
    }
    return nullptr;
}

// A byte beyond ASCII stands for another: the candidates are compared anyway.
std::uint32_t MarkupRules::Index::candidates(std::string_view name) const {
    if (name.empty() || name.size() >= length.size()) {
        return 0;
    }
    return first[static_cast<unsigned char>(name.front()) & 0x7F] &
           last[static_cast<unsigned char>(name.back()) & 0x7F] & length[name.size()];
}

}  // namespace lumvex::recovery
