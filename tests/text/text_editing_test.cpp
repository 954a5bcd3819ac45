#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "text/text_buffer.h"
#include "text/text_search.h"

namespace lumvex {
namespace {

// Line starts found one unit at a time in a plain string.
std::vector<std::size_t> referenceStarts(const std::u16string& text) {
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
void expectSame(const TextBuffer& buffer, const std::u16string& text, int step) {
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

// Every match of `needle` in `text`, in order and not overlapping.
std::vector<std::size_t> plainMatches(const std::u16string& text, std::u16string_view needle) {
    std::vector<std::size_t> found;
    for (auto at = text.find(needle); at != std::u16string::npos;
         at = text.find(needle, at + needle.size())) {
        found.push_back(at);
    }
    return found;
}

// Random edits, undos and redos against a plain string with a stack of earlier states.
// CR and LF are frequent, so edits keep splitting and joining CR LF across pieces. The
// text is filled with UTF-16 and with Windows-1252 bytes, among them the typographic
// characters of 0x80-0x9F and the five bytes the code page leaves out, so the pieces of
// both kinds of store meet everywhere; typed text holds what those bytes stand for.
TEST(TextEditing, RandomEditsUndoAndRedoMatchAPlainString) {
    std::mt19937 random(7);
    const char16_t alphabet[] = {u'a', u'\r', u'\n', u'b', u'\u20AC', u'\u0081', u'c'};
    const std::uint8_t bytes[] = {'a', '\r', '\n', 0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xC4};
    for (int round = 0; round < 12; ++round) {
        TextBuffer buffer;
        std::u16string text;
        std::vector<std::u16string> undoStates;
        std::vector<std::u16string> redoStates;
        // Filled first, as the scan does, sometimes in place, with bytes or with UTF-16.
        for (auto n = random() % 6; n > 0; --n) {
            if (random() % 3 != 0) {
                std::vector<std::uint8_t> batch;
                for (auto k = random() % 40; k > 0; --k) {
                    batch.push_back(bytes[random() % std::size(bytes)]);
                    text += windows1252Table()[batch.back()];
                }
                if (random() % 2) {
                    buffer.appendBytes(batch);
                } else {
                    auto const room = buffer.byteRoom(batch.size() + random() % 5);
                    ASSERT_GE(room.size(), batch.size());
                    std::copy(batch.begin(), batch.end(), room.begin());
                    buffer.appendWrittenBytes(batch.size());
                }
                continue;
            }
            std::u16string batch;
            for (auto k = random() % 40; k > 0; --k) {
                batch += alphabet[random() % 5];
            }
            buffer.append(batch);
            text += batch;
        }
        buffer.clearHistory();
        expectSame(buffer, text, -2);
        for (int step = 0; step < 400; ++step) {
            auto const action = random() % 10;
            if (action < 7) {
                auto const position = text.empty() ? 0 : random() % (text.size() + 1);
                auto const count = std::min<std::size_t>(random() % 5, text.size() - position);
                std::u16string with;
                for (auto n = random() % 4; n > 0; --n) {
                    with += alphabet[random() % std::size(alphabet)];
                }
                if (count == 0 && with.empty()) {
                    continue;
                }
                ASSERT_TRUE(buffer.replace(position, count, with));
                undoStates.push_back(text);
                redoStates.clear();
                text.replace(position, count, with);
            } else if (action < 9) {
                ASSERT_EQ(buffer.canUndo(), !undoStates.empty());
                if (undoStates.empty()) {
                    continue;
                }
                RestoredText restored;
                ASSERT_TRUE(buffer.undo(restored));
                redoStates.push_back(text);
                text = undoStates.back();
                undoStates.pop_back();
                ASSERT_LE(restored.position + restored.length, text.size());
            } else {
                ASSERT_EQ(buffer.canRedo(), !redoStates.empty());
                if (redoStates.empty()) {
                    continue;
                }
                RestoredText restored;
                ASSERT_TRUE(buffer.redo(restored));
                undoStates.push_back(text);
                text = redoStates.back();
                redoStates.pop_back();
            }
            expectSame(buffer, text, step);
            if (HasFatalFailure()) {
                return;
            }
        }
        // A snapshot holds the same text; search finds what the plain string holds.
        auto const snapshot = buffer.snapshot();
        ASSERT_TRUE(snapshot.copy(0, snapshot.size()) == text);
        for (std::u16string_view needle : {u"a\r", u"\u20ACa", u"\u0081", u"\n\u0090\r"}) {
            EXPECT_EQ(findAll(buffer, needle, {}), plainMatches(text, needle)) << "round " << round;
            EXPECT_EQ(findAll(snapshot, needle, {}), plainMatches(text, needle));
        }
        // What text() joins is the same text, and editing goes on from there.
        ASSERT_TRUE(buffer.text() == text);
        EXPECT_EQ(buffer.pieceCount(), text.empty() ? 0u : 1u);
        ASSERT_TRUE(buffer.replace(0, 0, u"\n"));
        text.insert(0, u"\n");
        expectSame(buffer, text, -1);
    }
}

// An LF typed after a lone CR, and text put between CR and LF, keep the line count right.
TEST(TextEditing, CrLfFormedOrSplitAcrossEdits) {
    struct Case {
        const char16_t* start;
        std::size_t position;
        std::size_t count;
        const char16_t* with;
    };
    const Case cases[] = {
        {u"a\rb", 2, 0, u"\n"},   // CR + typed LF: one break
        {u"a\r\nb", 2, 0, u"x"},  // between CR and LF: two breaks
        {u"a\rxb", 2, 1, u"\n"},  // x replaced by LF: CR LF again
        {u"a\r\nb", 2, 1, u""},   // LF deleted: the CR ends the line alone
        {u"a\rx\nb", 2, 1, u""},  // deleting x joins CR and LF from one store
        {u"\r\r\n\n", 1, 2, u"\n\r"},
    };
    for (auto const& c : cases) {
        TextBuffer buffer;
        buffer.append(c.start);
        std::u16string text(c.start);
        ASSERT_TRUE(buffer.replace(c.position, c.count, c.with));
        text.replace(c.position, c.count, c.with);
        expectSame(buffer, text, 0);
        RestoredText restored;
        ASSERT_TRUE(buffer.undo(restored));
        expectSame(buffer, c.start, 1);
    }
}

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

    // A snapshot reads the same pieces, and a search in it counts what it has looked at.
    auto const snapshot = buffer.snapshot();
    SearchControl control;
    EXPECT_EQ(findAll(snapshot, u"wORT", {.matchCase = false}, &control), expected);
    EXPECT_EQ(control.unitsDone.load(), text.size() - 3);  // every start a match can have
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
    TextBuffer buffer;
    buffer.append(u"eins zwei drei zwei");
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

    SearchControl cancelled;
    cancelled.cancelled = true;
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
        TextBuffer buffer;
        std::u16string text;
        for (auto n = 1 + random() % 8; n > 0; --n) {
            auto const count = 1 + random() % 12;
            if (random() % 2) {
                std::vector<std::uint8_t> batch;
                for (auto k = count; k > 0; --k) {
                    batch.push_back(bytes[random() % std::size(bytes)]);
                    text += windows1252Table()[batch.back()];
                }
                buffer.appendBytes(batch);
            } else {
                std::u16string batch;
                for (auto k = count; k > 0; --k) {
                    batch += units[random() % std::size(units)];
                }
                buffer.append(batch);
                text += batch;
            }
        }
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
