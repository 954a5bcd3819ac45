/*
 * Keeps UTF-16 text together with the sorted positions where its lines start, and updates them
 * from the changed stretch alone. append and appendWritten index only the new units and repair a
 * CR LF split across two appends. replace shifts the starts after the edit and rescans only the
 * inserted text. starts keeps 0 first, so lineOf always finds a line.
 */
#include "output_document/text_buffer.h"

#include <algorithm>

#include "output_document/line_starts.h"

namespace lumvex {

TextBuffer::TextBuffer() : starts{0} {}

void TextBuffer::append(std::u16string_view more) {
    auto const space = room(more.size());
    std::copy(more.begin(), more.end(), space.begin());
    appendWritten(more.size());
}

void TextBuffer::appendWritten(std::size_t written) {
    if (written == 0) {
        return;
    }
    auto const from = content.size();
    content.extend(written);
    // A CR that ended the text so far turns out to be the first half of a CR LF.
    if (from > 0 && content[from - 1] == u'\r' && content[from] == u'\n') {
        starts.pop_back();
    }
    findLineStarts(content.view().data() + from, written, from, starts);
}

bool TextBuffer::startsLine(std::size_t position) const {
    if (position == 0) {
        return true;
    }
    char16_t const before = content[position - 1];
    if (before == u'\n') {
        return true;
    }
    // A CR starts a line unless an LF follows it. At the very end of the text it counts. Example:
    // in "a\r\nb", position 2 is no start, but position 3 is.
    return before == u'\r' && (position == content.size() || content[position] != u'\n');
}

std::size_t TextBuffer::lineEnd(std::size_t line) const {
    if (line + 1 >= starts.size()) {
        return content.size();
    }
    auto end = starts[line + 1] - 1;
    if (content[end] == u'\n' && end > starts[line] && content[end - 1] == u'\r') {
        --end;
    }
    return end;
}

std::size_t TextBuffer::lineOf(std::size_t position) const {
    // upper_bound finds the first start past position, and the line is the one before it.
    // starts[0] is 0, so the subtraction never goes below 0.
    auto const it = std::upper_bound(starts.begin(), starts.end(), position);
    return static_cast<std::size_t>(it - starts.begin()) - 1;
}

void TextBuffer::replace(std::size_t position, std::size_t count, std::u16string_view with) {
    position = std::min(position, content.size());
    // Out-of-range arguments are clamped, so a replace past the end appends.
    count = std::min(count, content.size() - position);
    content.replace(position, count, with);

    // Only starts at position..position+count depend on the changed characters.
    auto const first = std::lower_bound(starts.begin(), starts.end(), position);
    // Example: with starts {0,4,8}, a replace at 3 of count 2 removes 4 for a rescan and shifts 8
    // by delta.
    auto const last = std::upper_bound(first, starts.end(), position + count);
    auto const delta =
        static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(count);
    for (auto it = last; it != starts.end(); ++it) {
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    }
    std::vector<std::size_t> fresh;
    // p reaches position + with.size() to recheck the unit just after the insertion, whose start
    // depends on whether the insertion ended in CR.
    for (auto p = position; p <= position + with.size() && p <= content.size(); ++p) {
        if (startsLine(p)) {
            fresh.push_back(p);
        }
    }
    auto const at = starts.erase(first, last);
    starts.insert(at, fresh.begin(), fresh.end());
}

}  // namespace lumvex
