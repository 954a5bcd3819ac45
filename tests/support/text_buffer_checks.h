// Checks of a TextBuffer against the plain string it should hold, shared by the tests of
// editing and of search.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "text/text_buffer.h"

namespace lumvex::testing {

// Line starts found one unit at a time in a plain string.
inline std::vector<std::size_t> referenceStarts(const std::u16string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// Text, line starts, line ends and lineOf as a plain string has them.
inline void expectSame(const TextBuffer& buffer, const std::u16string& text, int step) {
    ASSERT_EQ(buffer.size(), text.size()) << "step " << step;
    ASSERT_TRUE(buffer.copy(0, text.size()) == text) << "step " << step;
    auto const starts = referenceStarts(text);
    ASSERT_EQ(buffer.lineCount(), starts.size()) << "step " << step;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(buffer.lineStart(line), starts[line]) << "step " << step << ", line " << line;
        auto end = line + 1 < starts.size() ? starts[line + 1] : text.size();
        if (line + 1 < starts.size()) {
            end -=
                end >= starts[line] + 2 && text[end - 2] == u'\r' && text[end - 1] == u'\n' ? 2 : 1;
        }
        ASSERT_EQ(buffer.lineEnd(line), end) << "step " << step << ", line " << line;
    }
    std::size_t line = 0;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        while (line + 1 < starts.size() && starts[line + 1] <= position) {
            ++line;
        }
        ASSERT_EQ(buffer.lineOf(position), line) << "step " << step << ", position " << position;
        if (position < text.size()) {
            ASSERT_EQ(buffer.at(position), text[position]) << "step " << step;
        }
    }
}

}  // namespace lumvex::testing
