#include "text/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "loaded_text.h"
#include "text/text_buffer.h"

namespace lumvex {
namespace {

using testing::loadedText;
using testing::wholeText;

EditStep stepAt(std::size_t position, std::size_t length, std::size_t replacedPieces = 0) {
    return {position, length, std::vector<Piece>(replacedPieces)};
}

// The steps to undo, newest first, as (position, length); the history is left as it was.
std::vector<std::pair<std::size_t, std::size_t>> undoSteps(EditHistory& history) {
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    while (history.canUndo()) {
        steps.emplace_back(history.nextUndo().position, history.nextUndo().length);
        history.undone();
    }
    while (history.canRedo()) {
        history.redone();
    }
    return steps;
}

using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

// Typing joins the step before only when that was typing too, ends where the new text
// starts and took nothing away; anything in between starts a new step.
TEST(EditHistory, TypingJoinsOnlyTheTypingRightBeforeIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<EditStep, bool>> records;
        Steps expected;
    };
    const Case cases[] = {
        {"typed on", {{stepAt(0, 1), true}, {stepAt(1, 1), true}, {stepAt(2, 1), true}}, {{0, 3}}},
        {"typed elsewhere", {{stepAt(0, 1), true}, {stepAt(5, 1), true}}, {{5, 1}, {0, 1}}},
        {"pasted, then typed", {{stepAt(0, 4), false}, {stepAt(4, 1), true}}, {{4, 1}, {0, 4}}},
        {"typed, then pasted", {{stepAt(0, 1), true}, {stepAt(1, 4), false}}, {{1, 4}, {0, 1}}},
        {"typed over a selection",
         {{stepAt(0, 1), true}, {stepAt(1, 1, 1), true}},
         {{1, 1}, {0, 1}}},
    };
    for (auto const& c : cases) {
        EditHistory history;
        for (auto const& [step, typing] : c.records) {
            history.record(step, typing);
        }
        EXPECT_EQ(undoSteps(history), c.expected) << c.name;
    }
}

// After an undo, typing where the undone text was starts a step of its own.
TEST(EditHistory, UndoEndsTheTypingStep) {
    EditHistory history;
    history.record(stepAt(0, 1), true);
    history.record(stepAt(1, 1), true);
    history.undone();
    history.redone();
    history.record(stepAt(2, 1), true);
    EXPECT_EQ(undoSteps(history), (Steps{{2, 1}, {0, 2}}));
}

TEST(EditHistory, ANewEditLetsTheUndoneStepsGoAndSaysSo) {
    EditHistory history;
    EXPECT_FALSE(history.record(stepAt(0, 1, 1), false));
    EXPECT_FALSE(history.record(stepAt(1, 1, 2), false));
    history.undone();
    ASSERT_TRUE(history.canRedo());
    std::size_t pieces = 0;
    history.forEachPiece([&](const Piece&) { ++pieces; });
    EXPECT_EQ(pieces, 3u);  // the undone step's pieces are still held
    EXPECT_TRUE(history.record(stepAt(5, 1), false));
    EXPECT_FALSE(history.canRedo());
    pieces = 0;
    history.forEachPiece([&](const Piece&) { ++pieces; });
    EXPECT_EQ(pieces, 1u);
}

TEST(EditHistory, TheOldestStepsGoBeyondTheLimitOfSteps) {
    EditHistory history;
    for (std::size_t i = 0; i < EditHistory::kMaxSteps; ++i) {
        ASSERT_FALSE(history.record(stepAt(i, 1), false)) << i;
    }
    EXPECT_TRUE(history.record(stepAt(EditHistory::kMaxSteps, 1), false));
    auto const steps = undoSteps(history);
    ASSERT_EQ(steps.size(), EditHistory::kMaxSteps);
    EXPECT_EQ(steps.front().first, EditHistory::kMaxSteps);
    EXPECT_EQ(steps.back().first, 1u);  // step 0 went
}

// Pieces up to the limit are kept; one more lets the oldest step go; the newest step is
// kept however many pieces it holds.
TEST(EditHistory, TheOldestStepsGoBeyondTheLimitOfPieces) {
    EditHistory history;
    EXPECT_FALSE(history.record(stepAt(0, 1, 10), false));
    EXPECT_FALSE(history.record(stepAt(1, 1, EditHistory::kMaxPieces - 10), false));
    EXPECT_TRUE(history.record(stepAt(2, 1, 1), false));
    EXPECT_EQ(undoSteps(history), (Steps{{2, 1}, {1, 1}}));

    history = EditHistory();
    EXPECT_FALSE(history.record(stepAt(0, 1, 1), false));
    EXPECT_TRUE(history.record(stepAt(1, 1, EditHistory::kMaxPieces + 1), false));
    EXPECT_EQ(undoSteps(history), (Steps{{1, 1}}));
}

// Through the document: typed characters are one step to undo and stay one piece.
TEST(EditHistory, TypingIsOneStepAndStaysOnePiece) {
    auto buffer = loadedText(u"Kopf\r\nText");
    for (char16_t c : std::u16string(u"Hallo")) {
        ASSERT_TRUE(buffer.replace(buffer.size(), 0, {&c, 1}, true));
    }
    EXPECT_TRUE(buffer.copy(0, 100) == u"Kopf\r\nTextHallo");
    EXPECT_EQ(buffer.pieceCount(), 2u);  // the scanned text and what was typed
    ASSERT_TRUE(buffer.replace(2, 1, u"", false));
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
    ASSERT_TRUE(buffer.undo(restored));
    EXPECT_TRUE(buffer.copy(0, 100) == u"Kopf\r\nText");
    EXPECT_EQ(restored.position, 10u);
    EXPECT_FALSE(buffer.canUndo());
}

// Typing is grouped as desktop editors group it: a new step starts where a word starts
// after a blank, at a line break and after it, and where the typing was ended (a cursor
// move or a pause). Each row types its text one key at a time (a line break is one key)
// and lists what each undo takes away, the last typed first.
TEST(EditHistory, TypingStepsEndAtWordsLinesAndWhereTheTypingWasEnded) {
    struct Case {
        const char* name;
        std::vector<std::u16string> keys;  // "|" ends the typing there
        std::vector<std::u16string> undone;
    };
    auto const keysOf = [](std::u16string_view typed) {
        std::vector<std::u16string> keys;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            if (typed.substr(i, 2) == u"\r\n") {
                keys.emplace_back(u"\r\n");
                ++i;
            } else {
                keys.emplace_back(1, typed[i]);
            }
        }
        return keys;
    };
    const Case cases[] = {
        {"words and lines",
         keysOf(u" eins\nzwei zwei\ndrei"),
         {u"drei", u"\n", u"zwei", u"zwei ", u"\n", u"eins", u" "}},
        {"blanks stay with the word before", keysOf(u"ab  \tcd"), {u"cd", u"ab  \t"}},
        {"CR LF is one break", keysOf(u"a\r\nb"), {u"b", u"\r\n", u"a"}},
        {"signs belong to the word", keysOf(u"ja, gut."), {u"gut.", u"ja, "}},
        {"ended typing", {u"a", u"b", u"|", u"c", u"d"}, {u"cd", u"ab"}},
    };
    for (auto const& c : cases) {
        auto buffer = loadedText(u"Text");
        for (auto const& key : c.keys) {
            if (key == u"|") {
                buffer.endTypingGroup();
            } else {
                ASSERT_TRUE(buffer.replace(buffer.size(), 0, key, true)) << c.name;
            }
        }
        std::vector<std::u16string> undone;
        while (buffer.canUndo()) {
            auto const before = buffer.copy(0, buffer.size());
            RestoredText restored;
            ASSERT_TRUE(buffer.undo(restored)) << c.name;
            undone.push_back(before.substr(buffer.size()));
        }
        EXPECT_EQ(undone, c.undone) << c.name;
        EXPECT_TRUE(buffer.copy(0, 100) == u"Text") << c.name;
    }
}

// The history keeps pieces, never text: deleting most of a large text and undoing it
// costs no copy, and the undone text comes back from where the scan put it.
TEST(EditHistory, UndoOfALargeDeletionKeepsNoCopy) {
    std::u16string text(1 << 20, u'x');
    text[1000] = u'\n';
    auto buffer = loadedText(text);
    auto const stretches = [&] {
        std::vector<const char16_t*> starts;
        buffer.forEachPiece(0, buffer.size(),
                            [&](const TextStretch& stretch) { starts.push_back(stretch.units); });
        return starts;
    };
    auto const scanned = stretches();
    ASSERT_EQ(scanned.size(), 1u);
    ASSERT_TRUE(buffer.replace(10, text.size() - 20, u""));
    EXPECT_EQ(buffer.lineCount(), 1u);
    RestoredText restored;
    ASSERT_TRUE(buffer.undo(restored));
    EXPECT_EQ(restored.length, text.size() - 20);
    EXPECT_EQ(buffer.lineCount(), 2u);
    EXPECT_EQ(stretches(), scanned);  // one piece again: the scanned store itself
}

// Whether the text is the saved one after each action of a script: e an edit, t a typed
// key, u undo, r redo, s a save of the text as it is, S a save that took the text earlier
// (at k, as a save's snapshot does) and ended now, d a scanned text never saved.
TEST(EditHistory, UndoBackToTheSavedTextMakesItUnchanged) {
    struct Case {
        const char* name;
        const char* script;
        const char* saved;  // 1 where the text is the saved one after the action
    };
    const Case cases[] = {
        {"as loaded, edited, undone", "eur", "010"},
        {"saved, then undone and redone back", "eesuurr", "0010001"},
        {"edited after undoing past the save", "esueur", "010000"},
        {"undone and redone to the save, edited, undone", "esureu", "010101"},
        {"typing after a save is a step of its own", "tstuur", "010101"},
        {"typed on during the save", "tkttSuu", "0000010"},
        {"edited during the save, undone to it", "ekeSur", "000010"},
        {"a scanned text never saved", "deur", "0000"},
        {"a scanned text, then saved", "desu", "0010"},
    };
    for (auto const& c : cases) {
        auto buffer = loadedText(u"Text");
        ASSERT_TRUE(buffer.atSavePoint()) << c.name;
        EditState taken = 0;
        std::string saved;
        for (std::string_view script = c.script; char const action : script) {
            RestoredText restored;
            switch (action) {
                case 'e':
                    ASSERT_TRUE(buffer.replace(0, 1, u"N"));
                    break;
                case 't':
                    ASSERT_TRUE(buffer.replace(buffer.size(), 0, u"x", true));
                    break;
                case 'u':
                    ASSERT_TRUE(buffer.undo(restored));
                    break;
                case 'r':
                    ASSERT_TRUE(buffer.redo(restored));
                    break;
                case 's':
                    buffer.setSavePoint(buffer.editState());
                    break;
                case 'k':
                    buffer.endTypingGroup();
                    taken = buffer.editState();
                    break;
                case 'S':
                    buffer.setSavePoint(taken);
                    break;
                case 'd':
                    buffer.dropSavePoint();
                    break;
            }
            saved += buffer.atSavePoint() ? '1' : '0';
        }
        EXPECT_EQ(saved, c.saved) << c.name;
    }
}

// The saved state stays reachable while the steps after it are kept, and is gone once the
// step that leads away from it gives way to newer ones.
TEST(EditHistory, TheSavedStateGoesWithTheOldestSteps) {
    for (std::size_t extra : {EditHistory::kMaxSteps, EditHistory::kMaxSteps + 1}) {
        EditHistory history;
        history.record(stepAt(0, 1), false);
        history.setSavePoint(history.state());
        for (std::size_t i = 0; i < extra; ++i) {
            history.record(stepAt(i + 1, 1), false);
        }
        bool reached = false;
        while (history.canUndo()) {
            history.undone();
            reached = reached || history.atSavePoint();
        }
        EXPECT_EQ(reached, extra == EditHistory::kMaxSteps) << extra << " steps after it";
    }
}

}  // namespace
}  // namespace lumvex
