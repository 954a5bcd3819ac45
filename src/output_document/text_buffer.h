#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output_document/growable_text.h"

namespace lumvex {

// The text of a document with an index of where its lines start. CR, LF and CR LF each
// end a line. Edits keep the index current by looking only at the edited stretch, so a
// keystroke costs the same in a 100 MB document as in a small one.
class TextBuffer {
  public:
    TextBuffer();

    // Adds text at the end; the lines it ends are indexed as it comes.
    void append(std::u16string_view more);
    // The same for text written in place: space for at least `count` units after the
    // text, then the first `written` of them appended.
    std::span<char16_t> room(std::size_t count) { return content.room(count); }
    void appendWritten(std::size_t written);
    // A hint that about `count` more units are coming.
    void reserveMore(std::size_t count) noexcept { content.reserveMore(count); }

    std::u16string_view text() const { return content.view(); }
    std::size_t size() const { return content.size(); }

    std::size_t lineCount() const { return starts.size(); }
    std::size_t lineStart(std::size_t line) const { return starts[line]; }
    // Where the line's own text ends, before its line break.
    std::size_t lineEnd(std::size_t line) const;
    std::size_t lineOf(std::size_t position) const;

    // Replaces `count` characters at `position` with `with`.
    void replace(std::size_t position, std::size_t count, std::u16string_view with);

  private:
    bool startsLine(std::size_t position) const;

    GrowableText content;
    std::vector<std::size_t> starts;  // always holds 0
};

}  // namespace lumvex
