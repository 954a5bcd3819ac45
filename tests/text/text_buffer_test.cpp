#include "text/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernels/line_starts.h"
#include "loaded_text.h"

namespace lumvex {
namespace {

using testing::loadedText;
using testing::wholeText;

std::vector<std::size_t> startsOf(const TextBuffer& buffer) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < buffer.lineCount(); ++i) {
        starts.push_back(buffer.lineStart(i));
    }
    return starts;
}

TEST(TextBuffer, LineBreaksAreCrLfOrLoneCrOrLoneLf) {
    struct Row {
        const char16_t* text;
        std::vector<std::size_t> starts;
        std::vector<std::size_t> ends;
    };
    const Row rows[] = {
        {u"", {0}, {0}},
        {u"ab", {0}, {2}},
        {u"a\r\nb", {0, 3}, {1, 4}},
        {u"a\rb\nc", {0, 2, 4}, {1, 3, 5}},
        {u"\n\r", {0, 1, 2}, {0, 1, 2}},
        {u"a\r\n", {0, 3}, {1, 3}},
        {u"\r\r\n", {0, 1, 3}, {0, 1, 3}},
    };
    for (auto const& row : rows) {
        auto const buffer = loadedText(row.text);
        EXPECT_EQ(startsOf(buffer), row.starts) << "text of " << buffer.size() << " units";
        for (std::size_t i = 0; i < row.ends.size() && i < buffer.lineCount(); ++i) {
            EXPECT_EQ(buffer.lineEnd(i), row.ends[i]) << "line " << i;
        }
    }
}

// Line starts found one unit at a time, for comparison with the block-wise scan.
std::vector<std::size_t> literalStarts(const std::u16string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool const lineFeed = text[i] == u'\n';
        bool const loneReturn = text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        if (lineFeed || loneReturn) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// Each variant the processor runs, on line ends at every place in and around its blocks.
TEST(LineStarts, EveryVariantFindsWhatAUnitByUnitScanFinds) {
    std::mt19937 random(5);
    const char16_t units[] = {u'a', u'\r', u'\n', u'\0', u'\u0D0A', u'\u0A0D', u'\uFF0D'};
    for (auto const& scan : lineStartScans()) {
        for (int round = 0; round < 300; ++round) {
            std::u16string text(random() % 300, u'a');
            for (auto& unit : text) {
                unit = units[random() % (round % 3 == 0 ? 3 : std::size(units))];
            }
            std::vector<std::size_t> starts{0};
            scan.find(text.data(), text.size(), 0, starts);
            ASSERT_EQ(starts, literalStarts(text)) << scan.name << ", round " << round;
        }
    }
    // The same for text kept as bytes; 0x8D and 0x0A0D's halves are no line ends.
    const std::uint8_t bytes[] = {'a', '\r', '\n', 0, 0x8D, 0x8A, 0xFF};
    for (auto const& scan : byteLineStartScans()) {
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> text(random() % 300);
            std::u16string wide;
            for (auto& byte : text) {
                byte = bytes[random() % (round % 3 == 0 ? 3 : std::size(bytes))];
                wide += static_cast<char16_t>(byte);
            }
            std::vector<std::size_t> starts{0};
            scan.find(text.data(), text.size(), 0, starts);
            ASSERT_EQ(starts, literalStarts(wide)) << scan.name << ", round " << round;
        }
    }
}

TEST(TextBuffer, LineOfFindsTheLineHoldingAPosition) {
    auto const buffer = loadedText(u"ab\ncd\r\nef");
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1},
                                                         {6, 1}, {7, 2}, {9, 2}};
    for (auto const& [position, line] : cases) {
        EXPECT_EQ(buffer.lineOf(position), line) << "position " << position;
    }
}

std::u16string joined(const TextSnapshot& snapshot) {
    return snapshot.copy(0, snapshot.size());
}

// A save reads its snapshot on another thread while the document goes on: edits, undo,
// an edit that lets the undone step go (which frees the stores nothing else points into)
// and a new text in its place leave the snapshot's text as it was.
TEST(TextBuffer, ASnapshotKeepsItsTextWhateverTheDocumentDoes) {
    std::u16string scanned(std::size_t{4} << 20, u'a');
    for (std::size_t i = 0; i < scanned.size(); i += 997) {
        scanned[i] = u'\n';
    }
    auto buffer = loadedText(scanned);
    auto const asLoaded = buffer.snapshot();
    ASSERT_TRUE(buffer.replace(10, 5, u"neu"));
    auto edited = scanned;
    edited.replace(10, 5, u"neu");
    auto const afterEdits = buffer.snapshot();
    EXPECT_EQ(afterEdits.stretches().size(), 3u);  // the piece list, not a copy of the text

    ASSERT_TRUE(buffer.replace(0, buffer.size(), u"alles anders"));
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
    ASSERT_TRUE(buffer.replace(0, buffer.size(), u"x"));
    buffer = loadedText(u"neu geladen");
    EXPECT_TRUE(wholeText(buffer) == u"neu geladen");

    EXPECT_EQ(asLoaded.size(), scanned.size());
    EXPECT_TRUE(joined(asLoaded) == scanned);
    EXPECT_EQ(afterEdits.size(), edited.size());
    EXPECT_TRUE(joined(afterEdits) == edited);
}

// A new line takes the ending of the line it is made in, or of the line before where that
// line has none: CR LF in Windows text, LF in Unix text, CR in old Mac text.
TEST(TextBuffer, LineEndingNearAPositionIsTheDocumentsOwn) {
    struct Case {
        std::u16string_view text;
        std::size_t position;
        std::u16string_view ending;
    };
    const Case cases[] = {
        {u"\neins\r\nzwei\r\ndrei", 6, u"\r\n"},   // in a CR LF line
        {u"\neins\r\nzwei\r\ndrei", 14, u"\r\n"},  // the last line, ended by none
        {u"\neins\r\nzwei\r\ndrei", 0, u"\n"},     // the empty first paragraph
        {u"eins\nzwei", 7, u"\n"},
        {u"eins\rzwei\r", 2, u"\r"},
        {u"eins\r", 5, u"\r"},  // after the break: the line before it
        {u"ohne Umbruch", 3, u"\n"},
        {u"", 0, u"\n"},
    };
    for (auto const& c : cases) {
        auto const buffer = loadedText(c.text);
        EXPECT_TRUE(buffer.lineEndingNear(c.position) == c.ending)
            << std::string(c.text.begin(), c.text.end()) << " at " << c.position;
    }
}

}  // namespace
}  // namespace lumvex
