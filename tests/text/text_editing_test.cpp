#include <gtest/gtest.h>

#include <memory>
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
        TextBuilder builder;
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
                    builder.appendBytes(batch);
                } else {
                    auto const room = builder.byteRoom(batch.size() + random() % 5);
                    ASSERT_GE(room.size(), batch.size());
                    std::copy(batch.begin(), batch.end(), room.begin());
                    builder.appendWrittenBytes(batch.size());
                }
                continue;
            }
            std::u16string batch;
            for (auto k = random() % 40; k > 0; --k) {
                batch += alphabet[random() % 5];
            }
            builder.append(batch);
            text += batch;
        }
        auto buffer = std::move(builder).finish();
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
        auto buffer = testing::loadedText(c.start);
        std::u16string text(c.start);
        ASSERT_TRUE(buffer.replace(c.position, c.count, c.with));
        text.replace(c.position, c.count, c.with);
        expectSame(buffer, text, 0);
        RestoredText restored;
        ASSERT_TRUE(buffer.undo(restored));
        expectSame(buffer, c.start, 1);
    }
}

}  // namespace
}  // namespace lumvex
