#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "formats/zip_writer.h"

namespace lumvex {

// Whether XML 1.0, and so an OpenDocument file, can hold the character.
bool xmlHolds(char32_t code);

// Makes the content.xml of an OpenDocument text from text that comes in pieces: one
// paragraph per line, runs of spaces and tabs kept, characters that XML cannot hold
// replaced by U+FFFD. A CR LF or a surrogate pair may be split between two pieces.
class ContentXml {
  public:
    // Appends the document's opening to `out`; everything else is appended there too, and
    // the caller may take and clear what has come so far at any time.
    explicit ContentXml(std::string& out);

    void add(std::u16string_view text);
    // Appends the document's end.
    void finish();

  private:
    void character(char32_t code);
    void paragraphBreak();

    std::string& out;
    int spaces = 0;
    bool atStart = true;
    bool afterCr = false;   // an LF next belongs to the CR before it
    char16_t highHalf = 0;  // the first half of a pair whose second half may come next
};

// The most bytes of content.xml that `units` UTF-16 units can make.
std::uint64_t contentXmlSizeAtMost(std::uint64_t units);

// The entries of an OpenDocument text before content.xml, and content.xml's header, for
// at most `contentSizeAtMost` bytes of it; they follow through `zip.write`, deflated, and
// `zip.finish` ends the file.
Status beginOpenDocument(ZipWriter& zip, std::uint64_t contentSizeAtMost);

// A complete OpenDocument text file in memory.
std::string openDocumentFile(std::u16string_view text);

}  // namespace lumvex
