#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumvex::recovery {

// The kinds of markup that hold a document's text, by the zip member they come from.
enum class MarkupKind : std::uint8_t {
    None,            // settings, styles, pictures: nothing to take
    WordProcessing,  // word/document.xml, headers, footers, footnotes, endnotes, comments
    SharedStrings,   // xl/sharedStrings.xml
    Sheet,           // xl/worksheets/sheet*.xml: inline strings and values
    Presentation,    // ppt/slides/slide*.xml and the notes
    OpenDocument,    // content.xml
};

// The kind of a zip member by its name (OPC names compare without case).
MarkupKind markupKindOf(std::string_view memberName);

// The kind of a member by the qualified name of its XML's root element, for a member whose
// name damage changed: w:document, w:hdr, w:ftr, w:footnotes, w:endnotes, w:comments, sst,
// worksheet, p:sld, p:notes and office:document-content.
MarkupKind markupKindOfRoot(std::string_view rootName);

// A separator an element asks for in the text.
enum class Break : std::uint8_t {
    None,
    Space,
    Tab,
    Line,
    Paragraph,  // a line, or a space within a table cell
};

// What an element holds from its start tag to its end tag (an empty one holds nothing).
enum class Scope : std::uint8_t {
    None,
    Text,      // text, all of its character data
    Cell,      // a table cell
    Skipped,   // no text of the document's, whatever elements it holds
    TabStops,  // tab stops, not tabs
};
inline constexpr std::size_t kScopes = std::size_t(Scope::TabStops) + 1;

// What else an element does.
enum class Role : std::uint8_t {
    None,
    Text,       // its character data, up to the next tag, is text
    CellValue,  // the same, unless the cell's value is the index of a shared string
    CellType,   // a cell whose attribute says "s" when its value is such an index
    Spaces,     // as many spaces as its attribute says, one where it has none
};

// What an element means for the text: the separators it asks for at its start tag, as an
// empty element and at its end tag, what it holds, and what else it does. An element whose
// text damage left without its start tag is taken at its end tag: one that holds text
// (`Scope::Text`, `Role::Text`) outside any other.
struct ElementRule {
    std::string_view name;  // with a prefix the qualified name, else the local name
    Break start = Break::None;
    Break empty = Break::None;
    Break end = Break::None;
    Scope scope = Scope::None;
    Role role = Role::None;
    Scope unlessIn = Scope::None;  // within this the element does nothing
};

// The rules of a kind of markup.
struct MarkupRules {
    std::span<const ElementRule> elements{};
    bool spacesCollapse = false;   // a run of white space stands for one space
    std::string_view attribute{};  // the local name of the attribute the rules read
    // The rules by their name's first byte, last byte and length, a bit for each by its
    // place: most tags have none, and a lookup compares few names if any.
    struct Index {
        std::array<std::uint32_t, 128> first{};
        std::array<std::uint32_t, 128> last{};
        std::array<std::uint32_t, 32> length{};
        std::uint32_t prefixed = 0;  // the rules for a qualified name

        // The rules that may be for `name`.
        std::uint32_t candidates(std::string_view name) const;
    };
    Index index{};

    // The element's rule, or none.
    const ElementRule* find(std::string_view qualifiedName, std::string_view localName) const;
};

const MarkupRules& markupRules(MarkupKind kind);

}  // namespace lumvex::recovery
