#pragma once

// A reader of a document's text is made of three parts, each in its own file:
// - a tokenizer for the syntax, which knows no format and takes damage as it comes
//   (`xml_tokenizer.h`);
// - a table of rules for each format, saying what its elements mean for the text
//   (`markup_rules.h`);
// - the one writer of text lines that every reader shares (`text_lines.h`).
// The reader itself (here) only joins them. A reader for another syntax takes the same shape.

#include <cstddef>
#include <cstdint>

#include "recovery/markup_rules.h"
#include "recovery/text_lines.h"
#include "recovery/xml_tokenizer.h"

namespace lumvex::recovery {

// Takes the text out of XML fed in pieces, also when it is cut off or broken in between:
// paragraphs become lines, tabs and table cells tabs, a paragraph within a cell a space.
// Only the five predefined entities and character references are decoded; a document
// type declaration is passed over and nothing it defines is expanded; nothing is loaded.
// Memory is fixed: names and attribute values are kept only as far as the rules need them.
class MarkupText {
  public:
    MarkupText(MarkupKind kind, TextLines& lines);
    MarkupText(const MarkupText&) = delete;
    MarkupText& operator=(const MarkupText&) = delete;

    void feed(const std::uint8_t* data, std::size_t size);
    // The end of the member's data: a word cut off there stays.
    void finish();

  private:
    static constexpr std::size_t kOrphanKept = 4096;

    bool takesText() const;
    void text(std::string_view ascii);
    void passedOver(std::string_view data);
    void tag(const XmlTag& tag);
    void start(const ElementRule* rule, const XmlTag& tag);
    void end(const ElementRule* rule);
    void act(Role role, const XmlTag& tag);
    TextLines::Separator separator(Break kind) const;
    bool claimsOrphan(const ElementRule* rule) const;
    void takeOrphan(std::size_t length);
    void putReference(std::string_view name);

    const MarkupRules& rules;
    TextLines& lines;
    XmlTokenizer tokens;
    // Where in the document the scan stands: how deep in each scope (counters stay at zero
    // when broken mark-up closes more than it opened), and whether the last tag was the
    // start of an element whose character data is text.
    int depth[kScopes] = {};
    bool inTextElement = false;
    bool cellShared = false;  // the sheet cell's value is an index of a shared string
    // Character data since the last tag where no text was taken; more than fits is dropped.
    char orphan[kOrphanKept];
    std::size_t orphanLength = 0;
};

}  // namespace lumvex::recovery
