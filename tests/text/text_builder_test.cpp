#include "text/text_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "loaded_text.h"
#include "text_buffer_checks.h"

namespace lumvex {
namespace {

using testing::expectSame;
using testing::referenceStarts;
using testing::wholeText;

std::vector<std::size_t> startsOf(const TextBuffer& buffer) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < buffer.lineCount(); ++i) {
        starts.push_back(buffer.lineStart(i));
    }
    return starts;
}

// Batches of every size cut the text, and CR LF pairs, at every place relative to the
// scan's blocks.
TEST(TextBuilder, BatchesOfAnySizeIndexLikeAUnitByUnitScan) {
    std::mt19937 random(11);
    // Units that only share a byte or a range with CR and LF.
    const char16_t others[] = {u'a',    u'\t',     u'\0',     u'\v',     u'\f',
                               u'\x0E', u'\u0D0A', u'\u0A0D', u'\uFF0A', u'\u010D'};
    for (int round = 0; round < 40; ++round) {
        // Dense line ends among other low units, or sparse ones among letters, so that
        // blocks without any are skipped too.
        bool const dense = round % 2 == 0;
        auto const breakEvery = dense ? 2u : 150u;
        std::u16string text;
        TextBuilder builder;
        while (text.size() < 3000) {
            std::u16string batch;
            for (auto n = random() % 200; n > 0; --n) {
                batch += random() % breakEvery == 0 ? (random() % 2 ? u'\r' : u'\n')
                         : dense                    ? others[random() % std::size(others)]
                                                    : static_cast<char16_t>(u'a' + random() % 26);
            }
            if (random() % 2) {
                builder.append(batch);
            } else {
                // As the scan fills a document: written in place, with room to spare.
                auto const room = builder.room(batch.size() + random() % 5);
                ASSERT_GE(room.size(), batch.size());
                std::copy(batch.begin(), batch.end(), room.begin());
                builder.appendWritten(batch.size());
            }
            text += batch;
        }
        auto const buffer = std::move(builder).finish();
        ASSERT_TRUE(wholeText(buffer) == text);
        ASSERT_EQ(startsOf(buffer), referenceStarts(text)) << "round " << round;
    }
}

// UTF-16 and bytes go to stores of their own. Where a CR of one kind meets an LF of the
// other, the pair still ends one line, not two.
TEST(TextBuilder, CrLfAcrossUnitsAndBytesIsOneLineBreak) {
    struct Batch {
        bool bytes;
        std::string text;  // Windows-1252 as bytes, ASCII as units
    };
    struct Case {
        const char* name;
        std::vector<Batch> batches;
    };
    const Case cases[] = {
        {"CR in units, LF in bytes", {{false, "\na\r"}, {true, "\nb"}}},
        {"CR in bytes, LF in units", {{true, "a\r"}, {false, "\nb"}}},
        {"a lone LF after the CR", {{true, "a\r"}, {false, "\n"}, {true, "\nc"}}},
        {"back and forth", {{false, "\n"}, {true, "a\r"}, {false, "\r"}, {true, "\n\xC4\r"}}},
        {"CR LF within one kind", {{true, "a\r"}, {true, "\nb\r"}, {true, "\n"}}},
    };
    for (auto const& c : cases) {
        TextBuilder builder;
        std::u16string expected;
        for (auto const& batch : c.batches) {
            std::vector<std::uint8_t> bytes(batch.text.begin(), batch.text.end());
            for (auto byte : bytes) {
                expected += windows1252Table()[byte];
            }
            if (batch.bytes) {
                builder.appendBytes(bytes);
            } else {
                builder.append(std::u16string(batch.text.begin(), batch.text.end()));
            }
        }
        auto buffer = std::move(builder).finish();
        SCOPED_TRACE(c.name);
        expectSame(buffer, expected, 0);
        // And an edit at the pair splits it into two breaks and joins it again.
        auto const pair = expected.find(u"\r\n");
        if (pair != std::u16string::npos) {
            ASSERT_TRUE(buffer.replace(pair + 1, 0, u"x"));
            expected.insert(pair + 1, u"x");
            expectSame(buffer, expected, 1);
            ASSERT_TRUE(buffer.replace(pair + 1, 1, u""));
            expected.erase(pair + 1, 1);
            expectSame(buffer, expected, 2);
        }
    }
}

TEST(TextBuilder, AHintBeyondAnyMemoryIsIgnored) {
    TextBuilder builder;
    builder.append(u"abc\n");
    builder.reserveMore(std::size_t{1} << 60);
    builder.reserveMore(std::size_t{1} << 60, TextStore::Kind::Bytes);
    builder.append(u"d");
    auto const buffer = std::move(builder).finish();
    EXPECT_TRUE(wholeText(buffer) == u"abc\nd");
    EXPECT_EQ(startsOf(buffer), (std::vector<std::size_t>{0, 4}));
}

// A large text grows through many moves of its block, then is edited: content and line
// index must come through.
TEST(TextBuilder, LargeTextsKeepTheirContentAsTheyGrow) {
    std::u16string text;
    TextBuilder builder;
    std::u16string batch;
    // Batches of uneven size, so that moves happen with partly filled blocks.
    for (int n = 0; text.size() < (std::size_t{5} << 20); ++n) {
        batch.assign(std::size_t{40000} + 7919u * static_cast<unsigned>(n % 13), u'a');
        for (std::size_t i = 0; i < batch.size(); i += 61) {
            batch[i] = static_cast<char16_t>(u'A' + n % 26);
            batch[i + 1 < batch.size() ? i + 1 : i] = i % 2 ? u'\r' : u'\n';
        }
        builder.append(batch);
        text += batch;
    }
    auto buffer = std::move(builder).finish();
    EXPECT_EQ(buffer.pieceCount(), 1u);
    ASSERT_TRUE(buffer.replace(12345, 3, u"\r\nxyz"));
    text.replace(12345, 3, u"\r\nxyz");
    ASSERT_TRUE(wholeText(buffer) == text);
    EXPECT_EQ(startsOf(buffer), referenceStarts(text));
}

// The text is handed over once: the builder starts again empty, and the text it handed
// over is unchanged with nothing to undo.
TEST(TextBuilder, FinishHandsTheTextOverOnce) {
    TextBuilder builder;
    builder.append(u"\n");
    builder.appendBytes(std::vector<std::uint8_t>{'a', 'b'});
    auto const first = std::move(builder).finish();
    builder.append(u"neu");
    auto const second = std::move(builder).finish();
    EXPECT_TRUE(wholeText(first) == u"\nab");
    EXPECT_TRUE(wholeText(second) == u"neu");
    EXPECT_FALSE(first.canUndo());
    EXPECT_TRUE(first.atSavePoint());
}

}  // namespace
}  // namespace lumvex
