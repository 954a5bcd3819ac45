#include "text/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "loaded_text.h"

namespace lumvex {
namespace {

// Enough of Unicode's rules for the cases here: surrogate pairs, combining marks and
// variation selectors extend a cluster, a zero-width joiner joins the next character to
// it, and CR LF is one cluster. Marks are signs, not letters, as in the window.
class TestBoundaries final : public TextBoundaries {
  public:
    std::size_t nextCluster(std::u16string_view text, std::size_t position) const override {
        if (position >= text.size()) {
            return text.size();
        }
        if (text.substr(position, 2) == u"\r\n") {
            return position + 2;
        }
        auto end = afterCodePoint(text, position);
        while (end < text.size() && (isMark(text[end]) || text[end] == kJoiner)) {
            end = text[end] == kJoiner ? afterCodePoint(text, end + 1) : end + 1;
        }
        return std::min(end, text.size());
    }

    std::size_t previousCluster(std::u16string_view text, std::size_t position) const override {
        std::size_t before = 0;
        for (std::size_t at = 0; at < position && at < text.size(); at = nextCluster(text, at)) {
            before = at;
        }
        return before;
    }

    std::size_t clusterStart(std::u16string_view text, std::size_t position) const override {
        std::size_t at = 0;
        while (at < text.size()) {
            auto const next = nextCluster(text, at);
            if (next > position) {
                break;
            }
            at = next;
        }
        return std::min(at, position);
    }

    Kind kindOf(char16_t unit) const override {
        if (unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n') {
            return Kind::Blank;
        }
        bool const letter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                            (unit >= u'0' && unit <= u'9') || unit == u'_' ||
                            (unit >= 0xC0 && unit <= 0xFF && unit != 0xD7 && unit != 0xF7);
        return letter ? Kind::Word : Kind::Sign;
    }

  private:
    static constexpr char16_t kJoiner = 0x200D;

    static bool isMark(char16_t unit) { return (unit >= 0x300 && unit <= 0x36F) || unit == 0xFE0F; }
    static std::size_t afterCodePoint(std::u16string_view text, std::size_t position) {
        if (position >= text.size()) {
            return text.size();
        }
        bool const pair = text[position] >= 0xD800 && text[position] <= 0xDBFF &&
                          position + 1 < text.size() && text[position + 1] >= 0xDC00 &&
                          text[position + 1] <= 0xDFFF;
        return position + (pair ? 2 : 1);
    }
};

const TestBoundaries boundaries;

// U+1F600, a single emoji of two units.
const std::u16string kGrin = u"\U0001F600";
// Man, ZWJ, woman, ZWJ, girl: one family of eight units.
const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
// Far enough into a text that the steps look at a window of it, not at all of it.
const std::u16string kFar(5000, u'x');

struct Fixture {
    explicit Fixture(std::u16string_view content) : text(testing::loadedText(content)) {}
    TextBuffer text;
    Selection selection{text, boundaries};
};

TEST(Selection, StepsByClusterNeverSplitOne) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t from;
        std::size_t before;  // one cluster back
        std::size_t after;   // one cluster on
        std::size_t start;   // the cluster holding `from`
    };
    const Case cases[] = {
        {"plain", u"abc", 1, 0, 2, 1},
        {"two marks", u"ae\u0301\u0308b", 1, 0, 4, 1},
        {"inside the marks", u"ae\u0301\u0308b", 3, 1, 4, 1},
        {"after the marks", u"ae\u0301\u0308b", 4, 1, 5, 4},
        {"emoji", u"a" + kGrin + u"b", 1, 0, 3, 1},
        {"inside an emoji", u"a" + kGrin + u"b", 2, 1, 3, 1},
        {"joined family", u"x" + kFamily + u"y", 1, 0, 9, 1},
        {"back over the family", u"x" + kFamily + u"y", 9, 1, 10, 9},
        {"inside the family", u"x" + kFamily + u"y", 5, 1, 9, 1},
        {"CR LF", u"a\r\nb", 1, 0, 3, 1},
        {"between CR and LF", u"a\r\nb", 2, 1, 3, 1},
        {"at the start", u"ab", 0, 0, 1, 0},
        {"at the end", u"ab", 2, 1, 2, 2},
        {"far in", kFar + u"e\u0301" + kGrin, 5000, 4999, 5002, 5000},
        {"far in, inside", kFar + u"e\u0301" + kGrin, 5003, 5002, 5004, 5002},
    };
    for (auto const& c : cases) {
        Fixture f(c.text);
        EXPECT_EQ(f.selection.clusterBefore(c.from), c.before) << c.name;
        EXPECT_EQ(f.selection.clusterAfter(c.from), c.after) << c.name;
        EXPECT_EQ(f.selection.clusterStart(c.from), c.start) << c.name;
        f.selection.moveTo(c.from);
        EXPECT_EQ(f.selection.cursor(), c.start) << c.name;
    }
}

TEST(Selection, StepsByWordOverRunsOfLettersSignsAndBlanks) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t from;
        std::size_t before;
        std::size_t after;
    };
    const Case cases[] = {
        {"word to word", u"eins zwei", 0, 0, 5},
        {"from inside", u"eins zwei", 2, 0, 5},
        {"back from the next word", u"eins zwei", 5, 0, 9},
        {"back from inside", u"eins zwei", 7, 5, 9},
        {"signs are a run", u"ab, cd", 2, 0, 4},
        {"letters then signs", u"ab,.cd", 0, 0, 2},
        {"blanks and breaks", u"ab \t\r\n cd", 2, 0, 7},
        {"umlauts and digits", u"\u00C4rger_42 x", 0, 0, 9},
        {"at the end", u"ab", 2, 0, 2},
        // The run of letters ends before the accent: the step keeps it with its letter.
        {"marks stay with their letter", u"Cafe\u0301 au", 0, 0, 5},
        // Back over the accent, a run of its own, to the start of its cluster.
        {"back over a mark", u"Cafe\u0301", 5, 3, 5},
        {"far in", kFar + u" ab cd", 5004, 5001, 5006},
    };
    for (auto const& c : cases) {
        Fixture f(c.text);
        EXPECT_EQ(f.selection.wordBefore(c.from), c.before) << c.name;
        EXPECT_EQ(f.selection.wordAfter(c.from), c.after) << c.name;
    }
}

TEST(Selection, RunsAndLinesForDoubleAndTripleClicks) {
    Fixture f(u"ab  cd,.\r\nzwei\ndrei");
    using Range = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(f.selection.runAt(0), (Range{0, 2}));
    EXPECT_EQ(f.selection.runAt(3), (Range{2, 4}));
    EXPECT_EQ(f.selection.runAt(7), (Range{6, 8}));  // signs up to the line break
    EXPECT_EQ(f.selection.runAt(8), (Range{8, 8}));  // a line break selects nothing
    EXPECT_EQ(f.selection.runAt(10), (Range{10, 14}));
    EXPECT_EQ(f.selection.runAt(19), (Range{19, 19}));

    EXPECT_EQ(f.selection.lineAt(3), (Range{0, 10}));  // with its CR LF
    EXPECT_EQ(f.selection.lineAt(9), (Range{0, 10}));
    EXPECT_EQ(f.selection.lineAt(10), (Range{10, 15}));
    EXPECT_EQ(f.selection.lineAt(17), (Range{15, 19}));  // the last line has no break
    EXPECT_EQ(f.selection.nextLineStart(19), 19u);
}

TEST(Selection, TheAnchorStaysWhileTheCursorExtends) {
    Fixture f(u"eins zwei drei");
    f.selection.moveTo(5);
    EXPECT_FALSE(f.selection.hasSelection());
    f.selection.moveTo(9, true);
    EXPECT_EQ(f.selection.anchor(), 5u);
    EXPECT_EQ(f.selection.cursor(), 9u);
    EXPECT_EQ(f.selection.start(), 5u);
    EXPECT_EQ(f.selection.end(), 9u);
    // Past the anchor backwards: start and end swap sides.
    f.selection.moveTo(1, true);
    EXPECT_EQ(f.selection.start(), 1u);
    EXPECT_EQ(f.selection.end(), 5u);
    EXPECT_EQ(f.selection.cursor(), 1u);
    f.selection.moveTo(3);
    EXPECT_FALSE(f.selection.hasSelection());
    EXPECT_EQ(f.selection.anchor(), 3u);
    f.selection.selectAll();
    EXPECT_EQ(f.selection.start(), 0u);
    EXPECT_EQ(f.selection.cursor(), 14u);
    // Beyond the text, a move stops at its end.
    f.selection.moveTo(100, true);
    EXPECT_EQ(f.selection.cursor(), 14u);
    EXPECT_EQ(f.selection.anchor(), 0u);
}

// The text shrinks under the selection: collapsing it where the edit left it keeps it
// within the text.
TEST(Selection, ClampsToTheTextAfterAnEdit) {
    Fixture f(u"eins zwei drei");
    f.selection.moveTo(4);
    f.selection.moveTo(12, true);
    ASSERT_TRUE(f.text.replace(2, 10, u""));
    f.selection.collapseTo(f.selection.cursor());
    EXPECT_EQ(f.selection.cursor(), 4u);
    EXPECT_EQ(f.selection.anchor(), 4u);
    ASSERT_TRUE(f.text.replace(0, 4, u""));
    f.selection.collapseTo(f.selection.cursor());
    EXPECT_EQ(f.selection.cursor(), 0u);
    f.selection.moveTo(3);
    EXPECT_EQ(f.selection.cursor(), 0u);
}

}  // namespace
}  // namespace lumvex
