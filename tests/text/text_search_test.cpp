#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/text_buffer.h"
#include "text/text_search.h"
#include "text_buffer_checks.h"

namespace lumvex {
namespace {

using testing::expectSame;

TEST(TextSearch, FindsWithTheOptionsGiven) {
    TextBuffer buffer;
    buffer.append(u"Text und text, Kontext; TEXT\r\ntext");
    struct Case {
        const char16_t* needle;
        std::size_t from;
        SearchOptions options;
        std::optional<std::size_t> found;
    };
    SearchOptions const exact{};
    SearchOptions const anyCase{.matchCase = false};
    SearchOptions const words{.matchCase = false, .wholeWords = true};
    SearchOptions const back{.backward = true};
    SearchOptions const backWords{.matchCase = false, .wholeWords = true, .backward = true};
    const Case cases[] = {
        {u"text", 0, exact, 9},
        {u"text", 10, exact, 18},  // inside "Kontext"
        {u"text", 0, anyCase, 0},
        {u"TEXT", 1, anyCase, 9},
        {u"text", 10, words, 24},  // skips "Kontext"
        {u"text", 25, words, 30},  // after CR LF
        {u"text", 34, exact, std::nullopt},
        {u"text", 34, back, 30},
        {u"text", 33, back, 18},  // must end at 33 or before
        {u"text", 29, backWords, 24},
        {u"text", 4, backWords, 0},
        {u"text", 3, backWords, std::nullopt},
        {u"", 0, exact, std::nullopt},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(findText(buffer, c.needle, c.from, c.options), c.found)
            << "needle of " << std::u16string(c.needle).size() << " from " << c.from;
    }
}

// Matches across pieces and across the windows that the search reads, both directions.
TEST(TextSearch, FindsAcrossPiecesAndWindows) {
    TextBuffer buffer;
    std::u16string text(3'000'000, u'.');
    buffer.append(text);
    const std::size_t places[] = {5, (1u << 20) - 2, (2u << 20) - 1, 2'999'995};
    for (auto place : places) {
        ASSERT_TRUE(buffer.replace(place, 5, u"Wort!"));
        text.replace(place, 5, u"Wort!");
    }
    ASSERT_TRUE(buffer.replace(100, 0, u"Wo"));  // "Wo" + "rt" from the scanned piece
    ASSERT_TRUE(buffer.replace(102, 2, u"rt"));
    text.replace(100, 2, u"Wort");
    std::vector<std::size_t> forward;
    for (auto at = findText(buffer, u"wort", 0, {.matchCase = false}); at;
         at = findText(buffer, u"wort", *at + 1, {.matchCase = false})) {
        forward.push_back(*at);
    }
    std::vector<std::size_t> expected;
    for (auto at = text.find(u"Wort"); at != std::u16string::npos;
         at = text.find(u"Wort", at + 1)) {
        expected.push_back(at);
    }
    EXPECT_EQ(forward, expected);
    std::vector<std::size_t> backward;
    for (auto at = findText(buffer, u"Wort", text.size(), {.backward = true}); at;
         at = findText(buffer, u"Wort", *at, {.backward = true})) {
        backward.insert(backward.begin(), *at);
    }
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(findAll(buffer, u"Wort", {}), expected);
}

TEST(TextSearch, ReplaceAllIsOneStepToUndoAndRedo) {
    TextBuffer buffer;
    std::u16string const start = u"der Text, der Tag\r\nder\nOder der";
    buffer.append(start);
    buffer.clearHistory();
    ASSERT_TRUE(buffer.replace(0, 0, u"der "));  // an edit before, to be kept by the undo
    std::size_t replaced = 0;
    ASSERT_TRUE(
        replaceAll(buffer, u"der", u"die", {.matchCase = false, .wholeWords = true}, replaced));
    EXPECT_EQ(replaced, 5u);
    std::u16string const after = u"die die Text, die Tag\r\ndie\nOder die";
    expectSame(buffer, after, 0);
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
    expectSame(buffer, u"der " + start, 1);
    ASSERT_TRUE(buffer.redo(restored));
    expectSame(buffer, after, 2);
    ASSERT_TRUE(buffer.undo(restored));
    ASSERT_TRUE(buffer.undo(restored));
    expectSame(buffer, start, 3);

    // Longer and shorter replacements, and one that makes line breaks.
    ASSERT_TRUE(replaceAll(buffer, u"der", u"\r\n", {}, replaced));
    EXPECT_EQ(replaced, 5u);
    expectSame(buffer, u"\r\n Text, \r\n Tag\r\n\r\n\nO\r\n \r\n", 4);
}

}  // namespace
}  // namespace lumvex
