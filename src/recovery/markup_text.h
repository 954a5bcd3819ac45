#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recovery/text_lines.h"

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

// Takes the text out of XML fed in pieces, also when it is cut off or broken in between:
// paragraphs become lines, tabs and table cells tabs, a paragraph within a cell a space.
// Only the five predefined entities and character references are decoded; a document
// type declaration is passed over and nothing it defines is expanded; nothing is loaded.
// Memory is fixed: names and attribute values are kept only as far as the rules need them.
class MarkupText {
  public:
    MarkupText(MarkupKind kind, TextLines& lines);

    void feed(const std::uint8_t* data, std::size_t size);
    // The end of the member's data: a word cut off there stays.
    void finish();

  private:
    enum class State : std::uint8_t {
        Text,
        Reference,  // after '&'
        TagOpen,    // after '<'
        TagName,
        TagBody,  // attributes, up to '>'
        AttributeName,
        AttributeValue,
        Comment,
        CData,
        Declaration,      // <!DOCTYPE …> and other <!…>, up to its '>'
        DeclarationOpen,  // after a '<' within a declaration
        SectionOpen,      // after a '<' within a comment or an instruction
        Instruction,      // <?…?>
    };
    static constexpr std::size_t kNameKept = 24;
    static constexpr std::size_t kValueKept = 24;
    static constexpr std::size_t kReferenceKept = 12;
    static constexpr std::size_t kOrphanKept = 4096;

    void text(const std::uint8_t*& p, const std::uint8_t* end);
    void tag(const std::uint8_t*& p, const std::uint8_t* end);
    void characterData(std::uint8_t byte);
    void decodedUnit(char32_t code);
    void endReference();
    void takeOrphan();
    void beginTag();
    void endTag();
    void attribute();
    void onStart(std::string_view name, bool empty);
    void onEnd(std::string_view name);
    bool takingText() const;

    MarkupKind kind;
    TextLines& lines;
    State state = State::Text;
    State resume = State::Text;  // the comment or instruction a '<' stands in
    // The tag being read.
    bool closing = false;
    bool emptyTag = false;
    char name[kNameKept];
    std::size_t nameLength = 0;
    char attributeName[kNameKept];
    std::size_t attributeNameLength = 0;
    char value[kValueKept];
    std::size_t valueLength = 0;
    std::uint8_t quote = 0;
    // What the tag's attributes said, for the rules that need it.
    bool sharedCell = false;
    std::size_t spaces = 1;
    // Comments, sections and declarations: how much of their end has been seen.
    std::uint8_t endMatched = 0;
    int bracketDepth = 0;
    char reference[kReferenceKept];
    std::size_t referenceLength = 0;
    // Character data since the last tag where no text was taken; more than fits is dropped.
    std::uint8_t orphan[kOrphanKept];
    std::size_t orphanLength = 0;
    // UTF-8 being decoded.
    char32_t partial = 0;
    int partialNeeds = 0;
    // Where in the document the scan stands; counters stay at zero when broken mark-up
    // closes more than it opened.
    bool inText = false;      // inside a run's text element (OOXML)
    int paragraphDepth = 0;   // inside text:p or text:h (OpenDocument)
    int cellDepth = 0;        // inside a table cell
    int skipDepth = 0;        // inside mark-up whose text is no part of the document's
    int tabStopsDepth = 0;    // inside w:tabs, whose w:tab are tab stops
    bool cellShared = false;  // the sheet cell's value is an index of a shared string
};

}  // namespace lumvex::recovery
