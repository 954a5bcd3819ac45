#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "loaded_text.h"
#include "text/text_buffer.h"
#include "text/text_builder.h"
#include "text/text_search.h"
#include "text_buffer_checks.h"

namespace lumvex {
namespace {

using testing::expectSame;
using testing::loadedText;

TEST(TextSearch, FindsWithTheOptionsGiven) {
    auto const buffer = loadedText(u"Text und text, Kontext; TEXT\r\ntext");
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
    std::u16string text(3'000'000, u'.');
    auto buffer = loadedText(text);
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

    // A snapshot reads the same pieces, and a search in it counts what it has looked at.
    auto const snapshot = buffer.snapshot();
    TaskControl control;
    EXPECT_EQ(findAll(snapshot, u"wORT", {.matchCase = false}, &control), expected);
    EXPECT_EQ(control.unitsDone(), text.size() - 3);  // every start a match can have
    EXPECT_EQ(findText(snapshot, u"Wort", expected[2], {.backward = true}), expected[1]);
    EXPECT_EQ(findText(snapshot, u"Wort", expected[2] + 1, {}), expected[3]);
    for (auto const at : expected) {
        EXPECT_TRUE(matchesAt(buffer, u"wort", at, {.matchCase = false}));
        EXPECT_FALSE(matchesAt(buffer, u"wort", at + 1, {.matchCase = false}));
    }
    EXPECT_FALSE(matchesAt(buffer, u"Wort", text.size() - 3, {}));  // runs past the end
}

// A search on a snapshot finds the text as it was when the snapshot was taken, whatever
// is edited meanwhile; a cancelled one finds nothing and makes nothing.
TEST(TextSearch, SnapshotSearchesTheTextItWasTakenOf) {
    auto buffer = loadedText(u"eins zwei drei zwei");
    auto const snapshot = buffer.snapshot();
    auto const version = buffer.version();
    ASSERT_TRUE(buffer.replace(0, 4, u"vier zwei"));
    EXPECT_NE(buffer.version(), version);
    EXPECT_EQ(findText(snapshot, u"zwei", 0, {}), 5u);
    EXPECT_EQ(findAll(snapshot, u"zwei", {}), (std::vector<std::size_t>{5, 15}));

    auto made = replaceAllIn(snapshot, u"zwei", u"2", {});
    ASSERT_EQ(made.count, 2u);
    ASSERT_TRUE(buffer.replaceWhole(std::move(made.text)));
    expectSame(buffer, u"eins 2 drei 2", 0);
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
    expectSame(buffer, u"vier zwei zwei drei zwei", 1);

    TaskControl cancelled;
    cancelled.requestStop();
    EXPECT_EQ(findText(snapshot, u"zwei", 0, {}, &cancelled), std::nullopt);
    EXPECT_EQ(findText(snapshot, u"zwei", 19, {.backward = true}, &cancelled), std::nullopt);
    EXPECT_TRUE(findAll(snapshot, u"zwei", {}, &cancelled).empty());
    EXPECT_EQ(replaceAllIn(snapshot, u"zwei", u"2", {}, &cancelled).text, nullptr);
}

// Text kept as bytes is searched as bytes; matches that straddle byte and UTF-16 pieces,
// case folding (also of a byte whose folded form no byte has: µ to Greek mu) and whole
// words come out as a plain search over the folded string finds them, both ways.
TEST(TextSearch, BytesAndUnitsSearchAlike) {
    auto classes = std::make_unique<CharacterClasses>(basicCharacterClasses());
    classes->folded[0xB5] = 0x3BC;   // µ
    classes->folded[0x160] = 0x161;  // Š, byte 0x8A
    classes->folded[0x178] = 0xFF;   // Ÿ, byte 0x9F
    classes->folded[0x39C] = 0x3BC;  // Greek capital mu
    for (char16_t const unit : {0xB5, 0x3BC, 0x39C, 0x160, 0x161, 0x178}) {
        classes->wordUnit[unit] = true;
    }
    const std::uint8_t bytes[] = {'a', 'A', 'b', ' ', 0x8A, 0x9A, 0xB5, 0x9F, 0xFF, 0x81};
    const char16_t units[] = {u'a', u'B', u' ', 0x3BC, 0x39C, 0x161, 0x178, 0x81};
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        TextBuilder builder;
        std::u16string text;
        for (auto n = 1 + random() % 8; n > 0; --n) {
            auto const count = 1 + random() % 12;
            if (random() % 2) {
                std::vector<std::uint8_t> batch;
                for (auto k = count; k > 0; --k) {
                    batch.push_back(bytes[random() % std::size(bytes)]);
                    text += windows1252Table()[batch.back()];
                }
                builder.appendBytes(batch);
            } else {
                std::u16string batch;
                for (auto k = count; k > 0; --k) {
                    batch += units[random() % std::size(units)];
                }
                builder.append(batch);
                text += batch;
            }
        }
        auto const buffer = std::move(builder).finish();
        for (auto const matchCase : {true, false}) {
            for (auto const wholeWords : {false, true}) {
                auto const fold = [&](std::u16string folded) {
                    if (!matchCase) {
                        for (auto& unit : folded) {
                            unit = classes->folded[unit];
                        }
                    }
                    return folded;
                };
                auto const start = random() % text.size();
                auto const needle = text.substr(start, 1 + random() % 3);
                auto const folded = fold(text);
                auto const foldedNeedle = fold(needle);
                std::vector<std::size_t> expected;
                for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
                    auto const end = at + needle.size();
                    if (folded.compare(at, needle.size(), foldedNeedle) == 0 &&
                        (!wholeWords ||
                         ((at == 0 || !classes->wordUnit[folded[at - 1]]) &&
                          (end == text.size() || !classes->wordUnit[folded[end]])))) {
                        expected.push_back(at);
                    }
                }
                SearchOptions options{
                    .matchCase = matchCase, .wholeWords = wholeWords, .classes = classes.get()};
                std::vector<std::size_t> forward;
                for (auto at = findText(buffer, needle, 0, options); at;
                     at = findText(buffer, needle, *at + 1, options)) {
                    forward.push_back(*at);
                }
                EXPECT_EQ(forward, expected)
                    << "round " << round << ", case " << matchCase << ", words " << wholeWords;
                options.backward = true;
                std::vector<std::size_t> backward;
                for (auto at = findText(buffer, needle, text.size(), options); at;
                     at = findText(buffer, needle, *at + needle.size() - 1, options)) {
                    backward.insert(backward.begin(), *at);
                }
                EXPECT_EQ(backward, expected) << "round " << round << ", backward";
            }
        }
    }
}

// "Alle ersetzen" keeps the text a byte a character where the text and the replacement are
// all characters of Windows-1252 (typed ones too), and goes to UTF-16 where they are not.
TEST(TextSearch, ReplaceAllKeepsBytesWhereTheyHoldTheResult) {
    struct Case {
        std::u16string with;
        bool typedOutside;  // a typed character that no byte holds
        bool bytes;
    };
    const Case cases[] = {
        {u"\u20ACuro", false, true},  // the euro sign is the byte 0x80
        {u"\u03A9", false, false},    // Greek omega: no byte
        {u"x", true, false},
    };
    for (auto const& c : cases) {
        const std::uint8_t scanned[] = {'G', 'r', 0xFC, 0xDF, 'e',  ' ', 0x81,
                                        ' ', 'G', 'r',  0xFC, 0xDF, 'e'};
        TextBuilder builder;
        builder.appendBytes(scanned);
        auto buffer = std::move(builder).finish();
        std::u16string text;
        for (auto const byte : scanned) {
            text += windows1252Table()[byte];
        }
        auto const typed = c.typedOutside ? u"\u4E2D" : u"\u2026";  // 0x85 in the code page
        ASSERT_TRUE(buffer.replace(6, 0, typed));
        text.insert(6, typed);
        std::size_t replaced = 0;
        ASSERT_TRUE(replaceAll(buffer, u"Gr\u00FC\u00DFe", c.with, {}, replaced));
        EXPECT_EQ(replaced, 2u);
        for (auto at = text.find(u"Gr\u00FC\u00DFe"); at != std::u16string::npos;
             at = text.find(u"Gr\u00FC\u00DFe", at + c.with.size())) {
            text.replace(at, 5, c.with);
        }
        expectSame(buffer, text, 0);
        auto const snapshot = buffer.snapshot();
        ASSERT_EQ(snapshot.stretches().size(), 1u);
        EXPECT_EQ(snapshot.stretches()[0].isBytes(), c.bytes);
    }
}

TEST(TextSearch, ReplaceAllIsOneStepToUndoAndRedo) {
    std::u16string const start = u"der Text, der Tag\r\nder\nOder der";
    auto buffer = loadedText(start);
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
