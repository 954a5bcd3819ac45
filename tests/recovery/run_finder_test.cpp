#include "recovery/run_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "recovery/character_classes.h"
#include "recovery/format_records.h"
#include "recovery/number_table.h"
#include "recovery/text_emitter.h"
#include "recovery_test_support.h"
#include "salvage_kernel_sets.h"

namespace lumvex::testing {
namespace {

using namespace recovery;

Bytes zeros(std::size_t count) {
    return Bytes(count, 0);
}

// Sector numbers as a compound file's allocation table holds them, end marks included.
Bytes allocationTable() {
    Bytes table;
    for (std::uint32_t sector = 1; sector < 600; ++sector) {
        std::uint32_t const next = sector % 97 == 0 ? 0xFFFFFFFE : sector;
        for (int shift = 0; shift < 32; shift += 8) {
            table.push_back(static_cast<std::uint8_t>(next >> shift));
        }
    }
    return table + Bytes(512, 0xFF);
}

TEST(RunFinder, FindsRunsOfEachKindAndKeepsNoise) {
    struct Case {
        const char* name;
        Bytes input;
        std::u16string expected;
        std::size_t minLength = 4;
    };
    for (auto const& c : {
             Case{"16-bit at an even offset", zeros(6) + utf16(u"Grüße") + zeros(2), u"Grüße\n"},
             Case{"16-bit at an odd offset", zeros(7) + utf16(u"Ζωή και Жизнь") + zeros(3),
                  u"Ζωή και Жизнь\n"},
             Case{"8-bit Windows-1252",
                  ascii("\x01\x02\x03Stra\xDF"
                        "e \x84zu Hause\x93 \x80\x00"),
                  u"Straße „zu Hause“ €\n"},
             Case{"merged in file order",
                  ascii("erste Zeile") + zeros(3) + utf16(u"zweite") + zeros(2) + ascii("dritte"),
                  u"erste Zeile\nzweite\ndritte\n"},
             Case{"a paragraph mark breaks the line, CR LF once",
                  zeros(2) + utf16(u"Eins\rZwei\r\nDrei\r"), u"Eins\nZwei\nDrei\n"},
             Case{"table cells stay apart by one space",
                  zeros(2) + utf16(u"Name\x07Wert\x07\x07Länge\x07"), u"Name Wert Länge\n"},
             Case{"shorter than the minimum", zeros(2) + utf16(u"Uhr") + zeros(2), u""},
             Case{"minimum lowered", zeros(2) + utf16(u"Uhr") + zeros(2), u"Uhr\n", 3},
             Case{"no word: numbers", zeros(2) + utf16(u"12.500,00 1999") + zeros(2), u""},
             Case{"no lowercase word in 8-bit",
                  ascii("\x01"
                        "ABCD EFGH 1234\x01"),
                  u""},
             Case{"too few letters", zeros(2) + utf16(u"abc 1 2 3 4 5 6 7 8") + zeros(2), u""},
             Case{"sector numbers and free sectors", allocationTable(), u""},
         }) {
        EXPECT_EQ(recoverBytes(c.input, {c.minLength}), c.expected) << c.name;
    }
}

// 1 MiB of zeros, then one 16-bit run of 20,000 sentences (1.14 million characters): kept
// whole at any minimum length up to the largest allowed, and not at all once the minimum
// is longer than the run.
TEST(RunFinder, LongRunsAreKeptWholeAtAnyMinimumLength) {
    std::u16string sentences;
    for (int i = 0; i < 20'000; ++i) {
        sentences += u"Der Bericht der Gemeinde für das Jahr wurde vorgelegt. ";
    }
    auto const input = zeros(1 << 20) + utf16(sentences) + zeros(2);
    auto const whole = sentences + u"\n";
    for (std::size_t const minLength : {4u, 30'000u, 40'000u, 65'536u, 1'000'000u}) {
        auto const text = recoverBytes(input, {minLength});
        EXPECT_TRUE(text == whole) << "minimum " << minLength << ": " << text.size() << " units";
    }
    auto const shortRun = zeros(1 << 20) + utf16(sentences.substr(0, 39'000)) + zeros(2);
    EXPECT_EQ(recoverBytes(shortRun, {40'000}), u"");
}

TEST(RunFinder, ReadBlocksDoNotChangeTheResult) {
    std::u16string text;
    for (int i = 0; text.size() < 3000; ++i) {
        text += u"Absatz " + std::u16string(1, char16_t(u'a' + i % 26)) + u" über Ärger\r";
    }
    auto const input = ascii("vorne stehen Worte") + zeros(61) + utf16(text) + zeros(1) +
                       utf16(u"ungerade Stelle") + zeros(5) + ascii("hinten auch noch");
    auto const whole = recoverBytes(input);
    EXPECT_NE(whole.find(u"Absatz a über Ärger\nAbsatz b"), std::u16string::npos);
    EXPECT_NE(whole.find(u"\nungerade Stelle\nhinten auch noch\n"), std::u16string::npos);
    for (std::size_t piece : {1, 2, 63, 64, 65, 1000}) {
        EXPECT_EQ(recoverBytes(input, {}, piece), whole) << piece;
    }
    // A run longer than what the finder keeps is written in parts, on the same line.
    EXPECT_EQ(recoverBytes(input, {}, 100, 256), whole);
}

TEST(RunFinder, LongNoiseIsDroppedNotKept) {
    // Readable but no words: nothing comes out, however long it grows.
    Bytes noise;
    for (int i = 0; i < 20000; ++i) {
        noise.push_back(static_cast<std::uint8_t>('0' + i % 10));
    }
    EXPECT_EQ(recoverBytes(noise + zeros(1) + ascii("danach kommt Text"), {}, 4096, 512),
              u"danach kommt Text\n");
}

TEST(RunFinder, RandomBytesGiveLittleText) {
    std::mt19937 random(7);
    Bytes input(1 << 20);
    for (auto& byte : input) {
        byte = static_cast<std::uint8_t>(random());
    }
    auto const text = recoverBytes(input);
    EXPECT_LT(text.size(), input.size() / 200) << "less than 0.5 % of the input";
}

// Every kind of run found unit by unit, measured and written in the order the chunked
// finder promises: by the chunk in which a run ends, then by where it starts.
std::u16string referenceRecover(const Bytes& input, std::size_t minLength) {
    auto const& bytes = byteClasses();
    auto const& units = unitClasses();
    struct Found {
        std::int64_t closedIn, start, end;
        int width;
    };
    std::vector<Found> found;
    auto const size = static_cast<std::int64_t>(input.size());
    std::int64_t const lastChunk = size == 0 ? 0 : (size - 1) / 64;
    for (int lane = 0; lane < 3; ++lane) {
        int const width = lane == 0 ? 1 : 2;
        std::size_t const wordLength = std::min<std::size_t>(lane == 0 ? 4 : 3, minLength);
        auto classAt = [&](std::int64_t at) -> std::uint8_t {
            if (width == 1) {
                return bytes[input[at]];
            }
            return units[input[at] | (input[at + 1] << 8)];
        };
        std::int64_t at = lane == 2 ? 1 : 0;
        while (at + width <= size) {
            if ((classAt(at) & kInRun) == 0) {
                at += width;
                continue;
            }
            std::size_t row = 0;
            bool word = false;
            std::int64_t readable = 0, letters = 0, spaces = 0, first = -1, last = -1;
            for (; at + width <= size && (classAt(at) & kInRun) != 0; at += width) {
                auto const bits = classAt(at);
                row = (bits & kWordLetter) != 0 ? row + 1 : 0;
                word = word || row >= wordLength;
                if ((bits & kReadable) != 0) {
                    first = first < 0 ? at : first;
                    last = at + width;
                    ++readable;
                    letters += (bits & kLetter) != 0;
                    spaces += (bits & kSpace) != 0;
                }
            }
            auto const count = static_cast<std::size_t>((last - first) / width);
            if (word && readable >= std::int64_t(minLength) &&
                (2 * letters >= readable - spaces ||
                 looksLikeNumberTable(input.data() + first, count, width)) &&
                !isFormatRecord(input, std::size_t(first), std::size_t(last), width)) {
                found.push_back({std::min(at / 64, lastChunk + 1), first, last, width});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.closedIn != b.closedIn ? a.closedIn < b.closedIn : a.start < b.start;
    });
    CollectedText out;
    TextEmitter emitter(out);
    for (auto const& run : found) {
        (void)emitter.units(input.data() + run.start,
                            static_cast<std::size_t>((run.end - run.start) / run.width), run.width);
        (void)emitter.endLine();
    }
    (void)emitter.flush();
    return out.text;
}

// Random files made of text fragments in every form between random bytes, controls
// and zeros: the finder with its bit masks against the unit-by-unit reference.
TEST(RunFinder, MatchesAUnitByUnitReference) {
    std::mt19937 random(11);
    std::vector<std::u16string> const words{u"Wort", u"über", u"ΛΌΓΟΣ", u"слово", u"a",
                                            u"12,5", u"\r",   u"\x07",  u" ",     u"„x“"};
    for (int round = 0; round < 500; ++round) {
        Bytes input;
        auto const parts = random() % 40;
        for (std::uint32_t i = 0; i < parts; ++i) {
            std::u16string text;
            for (auto n = random() % 8; n > 0; --n) {
                text += words[random() % words.size()];
            }
            switch (random() % 6) {
                case 0:
                    input = input + utf16(text);
                    break;
                case 5:
                    // Any unit of the pages that runs can hold, letters or not.
                    for (auto n = random() % 12; n > 0; --n) {
                        std::uint8_t const pages[] = {0, 0, 0, 1, 3, 4, 5, 6, 0x1E, 0x20, 0x22};
                        input.push_back(static_cast<std::uint8_t>(random()));
                        input.push_back(pages[random() % sizeof pages]);
                    }
                    break;
                case 1:
                    input = input + zeros(random() % 3);
                    break;
                case 2:
                    for (auto n = random() % 70; n > 0; --n) {
                        input.push_back(static_cast<std::uint8_t>(random()));
                    }
                    break;
                default: {
                    for (char16_t unit : text) {
                        input.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : 0xE4);
                    }
                }
            }
        }
        std::size_t const minLength = 1 + random() % 6;
        auto const piece = 1 + random() % 200;
        ASSERT_EQ(recoverBytes(input, {minLength}, piece), referenceRecover(input, minLength))
            << "round " << round << ", " << input.size() << " bytes";
    }
}

// Binary data with text in between, laid out to stress what the fast path leans on:
// words that begin or end at chunk edges, in either alignment, runs without a word that
// outgrow what the finder keeps and then meet one, and bytes that look like letters.
Bytes binaryWithText(std::mt19937& random) {
    std::vector<std::u16string> const words{u"Wort", u"über", u"ΛΌΓΟΣ",  u"слово", u"ab",
                                            u"xyz",  u"Ȁȁ",   u"ẞtraße", u"\r",    u"\x07 "};
    Bytes input;
    auto const parts = 1 + random() % 60;
    for (std::uint32_t i = 0; i < parts; ++i) {
        switch (random() % 9) {
            case 0:  // random bytes
                for (auto n = random() % 400; n > 0; --n) {
                    input.push_back(static_cast<std::uint8_t>(random()));
                }
                break;
            case 1:  // lowercase letters and bytes that are high bytes of letters
                for (auto n = random() % 24; n > 0; --n) {
                    static const std::uint8_t near[] = {'a', 'q',  'z',  0,   3,
                                                        4,   0x1E, 0x22, 'A', ' '};
                    input.push_back(near[random() % sizeof near]);
                }
                break;
            case 2: {  // 16-bit text at either alignment
                if (random() % 2 == 0) {
                    input.push_back(0);
                }
                std::u16string text;
                for (auto n = 1 + random() % 4; n > 0; --n) {
                    text += words[random() % words.size()];
                }
                input = input + utf16(text);
                break;
            }
            case 3: {  // 8-bit text
                static const char* const texts[] = {"abcd", "Text hier", "xy", "ein Satz."};
                input = input + ascii(texts[random() % 4]);
                break;
            }
            case 4: {  // a long run without a word, 8-bit or 16-bit
                auto const length = random() % 3000;
                bool const wide = random() % 2 == 0;
                for (std::uint32_t n = 0; n < length; ++n) {
                    input.push_back(static_cast<std::uint8_t>(wide ? '0' + n % 10 : 0xA0 + n % 90));
                    if (wide) {
                        input.push_back(0);
                    }
                }
                break;
            }
            case 5:  // up to a few bytes before or after a chunk edge
                input.resize((input.size() / 64 + 1) * 64 - 4 + random() % 8,
                             random() % 2 == 0 ? 0 : 0x01);
                break;
            case 6: {  // long 16-bit text, where the other lanes rest while it goes on
                static const char16_t rare[] = {0x0378, 0x038B, 0x03A2, 0x0482, 0x1F36, 0x1FBD,
                                                0x205F, 0x2060, 0x20AC, 0x20C1, 0x2190, 0xFFFF};
                if (random() % 2 == 0) {
                    input.push_back(0);
                }
                // Cell marks or spaces around it, so that its only words may lie in
                // chunks that hold nothing else.
                char16_t const filler = random() % 2 == 0 ? u' ' : u'\x07';
                std::u16string text(random() % 100, filler);
                for (auto n = random() % 2 == 0 ? random() % 400 : 1 + random() % 3; n > 0; --n) {
                    text += words[random() % words.size()];
                    if (random() % 30 == 0) {
                        text += rare[random() % std::size(rare)];
                    }
                }
                input = input + utf16(text + std::u16string(random() % 100, filler));
                break;
            }
            default:
                input = input + zeros(random() % 200);
        }
    }
    return input;
}

// The finder passes over chunks without a word and, with AVX2, classifies by vector;
// run plainly, chunk by chunk, it must write the very same text.
TEST(RunFinder, FastPathsWriteWhatThePlainWayWrites) {
    // A 16-bit run whose only word stands in a chunk of its own, at each place in it, in
    // either alignment, after an 8-bit word that keeps the run's first chunk from resting.
    for (std::size_t lead = 0; lead < 100; ++lead) {
        auto const input =
            zeros(50) + ascii("abcd") + zeros(1 + lead % 2) +
            utf16(std::u16string(lead, u'\x07') + u"Wort" + std::u16string(100, u' ')) + zeros(200);
        ASSERT_EQ(recoverBytes(input), recoverBytes(input, {}, 1 << 20, 0, true)) << lead;
    }
    // Long 16-bit text with a few units in a row that the other alignment reads as letters
    // ('Ё' U+0401 as 'Ą' U+0104, 'ā' U+0101 as itself; between 'x' a word of exactly two
    // or three letters) or might (spaces as U+2000), at each place in a chunk, and a
    // word's length of two and of three.
    for (std::u16string const cluster : {u"ЁЁЁЁ", u"āāā", u"   ", u"xЁЁx", u"xЁЁЁx"}) {
        for (std::size_t lead = 0; lead < 80; ++lead) {
            std::u16string text;
            for (int i = 0; i < 30; ++i) {
                text += u"Wort und Ζωή ";
            }
            text.insert(lead / 2 + 100, cluster);
            auto const input = zeros(1 + lead % 2) + utf16(text) + zeros(200);
            for (std::size_t minLength : {2, 3, 4}) {
                ASSERT_EQ(recoverBytes(input, {minLength}),
                          recoverBytes(input, {minLength}, 1 << 20, 0, true))
                    << lead << " " << minLength;
            }
        }
    }
    // Long 16-bit runs whose letters lead at first and are caught up with at the end, or
    // nearly: the verdict holds only once all of it is counted.
    for (std::size_t letters : {1030, 1500, 2100}) {
        for (std::size_t digits = letters - 3; digits <= letters + 3; ++digits) {
            auto const input = zeros(2) +
                               utf16(std::u16string(letters, u'a') + std::u16string(digits, u'1')) +
                               zeros(2);
            ASSERT_EQ(recoverBytes(input), recoverBytes(input, {}, 1 << 20, 0, true))
                << letters << " " << digits;
        }
    }
    std::mt19937 random(29);
    for (int round = 0; round < 400; ++round) {
        auto const input = binaryWithText(random);
        std::size_t const minLength = 1 + random() % 6;
        std::size_t const pieces[] = {1 << 20, 1 + random() % 5000, 64};
        std::size_t const kept[] = {0, 256, 1000};
        auto const piece = pieces[random() % 3];
        auto const keep = kept[random() % 3];
        ASSERT_EQ(recoverBytes(input, {minLength}, piece, keep),
                  recoverBytes(input, {minLength}, piece, keep, true))
            << "round " << round << ", " << input.size() << " bytes, min " << minLength
            << ", piece " << piece << ", kept " << keep;
    }
}

// The emitter's rules one unit at a time, as plainly as they can be put.
struct LiteralEmitter {
    std::u16string text;
    bool atLineStart = true, afterSoft = false, afterCr = false;

    void endLine() {
        afterSoft = afterCr = false;
        if (!atLineStart) {
            atLineStart = true;
            text += u'\n';
        }
    }
    void unit(char16_t unit) {
        if (unit == u'\r' || unit == u'\n') {
            if (!(unit == u'\n' && afterCr)) {
                endLine();
            }
            afterCr = unit == u'\r';
            return;
        }
        afterCr = false;
        bool const soft = (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F) ||
                          (unit >= 0x200B && unit <= 0x200F) || (unit >= 0x2028 && unit <= 0x202E);
        if (soft) {
            if (!afterSoft && !atLineStart) {
                text += u' ';
            }
            afterSoft = true;
            return;
        }
        afterSoft = atLineStart = false;
        text += unit;
    }
};

// Long plain stretches go out in blocks; what breaks a block may stand anywhere in it.
TEST(TextEmitter, WritesWhatTheRulesOneUnitAtATimeWrite) {
    std::mt19937 random(5);
    // The ends of each range that breaks a plain stretch, and their neighbours that do not.
    char16_t const edges[] = {u'\r',  u'\n',  u'\t',  0x1F,   0x20,   0x7E,   0x7F,   0x9F,  0xA0,
                              0x200A, 0x200B, 0x200F, 0x2010, 0x2027, 0x2028, 0x202E, 0x202F};
    for (int round = 0; round < 300; ++round) {
        int const width = 1 + static_cast<int>(random() % 2);
        // Sparse breaks stand alone in a block; dense ones meet at its edges and each other.
        auto const sparse = round % 3 == 0 ? 4 : 40;
        Bytes bytes;
        for (auto n = random() % 600; n > 0; --n) {
            char16_t unit = random() % sparse == 0 ? edges[random() % std::size(edges)]
                                                   : static_cast<char16_t>(u'a' + random() % 26);
            if (random() % 50 == 0) {
                unit = static_cast<char16_t>(random() % (width == 1 ? 0x100 : 0x2300));
            }
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            if (width == 2) {
                bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            }
        }
        // The same parts and line ends for every set of kernels.
        std::vector<std::pair<std::size_t, bool>> parts;
        std::size_t const count = bytes.size() / width;
        for (std::size_t at = 0; at < count; at += parts.back().first) {
            std::size_t const part = std::min<std::size_t>(count - at, 1 + random() % 100);
            parts.emplace_back(part, random() % 4 == 0);
        }
        for (auto const* kernels : salvageKernelSets()) {
            CollectedText out;
            TextEmitter emitter(out, *kernels);
            LiteralEmitter literal;
            std::size_t at = 0;
            for (auto const& [part, endLine] : parts) {
                ASSERT_TRUE(emitter.units(bytes.data() + at * width, part, width).ok());
                for (std::size_t i = at; i < at + part; ++i) {
                    literal.unit(
                        width == 1 ? windows1252Table()[bytes[i]]
                                   : static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
                }
                at += part;
                if (endLine) {
                    ASSERT_TRUE(emitter.endLine().ok());
                    literal.endLine();
                }
            }
            ASSERT_TRUE(emitter.flush().ok());
            ASSERT_EQ(out.text, literal.text)
                << kernels->name << ", round " << round << ", width " << width;
        }
    }
}

// More text than the writer holds before it passes it on, in one call and in steps of
// every phase, so that its blocks end exactly where its buffer does.
TEST(TextEmitter, LongTextGoesOutWhole) {
    for (int width : {1, 2}) {
        Bytes bytes;
        std::u16string expected;
        for (int i = 0; i < 70000; ++i) {
            char16_t const unit = i % 1000 == 999 ? u'\x07' : static_cast<char16_t>(u'a' + i % 26);
            bytes.push_back(static_cast<std::uint8_t>(unit));
            if (width == 2) {
                bytes.push_back(0);
            }
            expected += unit == u'\x07' ? u' ' : unit;
        }
        expected += u'\n';
        for (auto const* kernels : salvageKernelSets()) {
            for (std::size_t part : {std::size_t{70000}, std::size_t{16}, std::size_t{17}}) {
                CollectedText out;
                TextEmitter emitter(out, *kernels);
                for (std::size_t at = 0; at < 70000; at += part) {
                    auto const units = std::min(part, 70000 - at);
                    ASSERT_TRUE(emitter.units(bytes.data() + at * width, units, width).ok());
                }
                ASSERT_TRUE(emitter.endLine().ok());
                ASSERT_TRUE(emitter.flush().ok());
                EXPECT_EQ(out.text, expected) << kernels->name << ", " << width << " " << part;
            }
        }
    }
}

// Within 16-bit text the finder only asks whether all units of a chunk lie in the ranges
// text mostly holds (the kernels' tests check each set against `inTextRanges`); each of
// them must be one a run takes.
TEST(CharacterClasses, TextRangesLieWithinRuns) {
    for (char16_t unit : std::u16string_view(u"\ra\x07Zß€„Ά–ΐωЖҊ…ẞἶ\u2028")) {
        EXPECT_TRUE(inTextRanges(unit)) << int(unit);
    }
    for (unsigned unit = 0; unit < 65536; ++unit) {
        if (inTextRanges(static_cast<char16_t>(unit))) {
            ASSERT_NE(unitClasses()[unit] & kInRun, 0) << unit;
        }
    }
}

// The finder takes its chunks' bits from the kernels and looks units up in the tables
// only at a chunk's end and for units on the few other pages: every set must tell the
// very sets the tables hold.
TEST(CharacterClasses, EverySetOfKernelsTellsWhatTheTablesHold) {
    Bytes bytes(256 + 1);
    for (int byte = 0; byte < 256; ++byte) {
        bytes[byte] = static_cast<std::uint8_t>(byte);
    }
    // The units U+0000..U+00FF at even offsets, then at odd ones.
    Bytes units(2 * 256 + 2);
    for (int unit = 0; unit < 256; ++unit) {
        units[2 * unit] = static_cast<std::uint8_t>(unit);
    }
    Bytes const oddUnits = Bytes{0} + units;
    for (auto const* kernels : salvageKernelSets()) {
        for (int chunk = 0; chunk < 4; ++chunk) {
            ChunkMasks masks;
            kernels->chunkMasks(bytes.data() + 64 * chunk, masks);
            for (int i = 0; i < 64; ++i) {
                auto const byte = byteClasses()[64 * chunk + i];
                ASSERT_EQ((masks.byteRun >> i) & 1, (byte & kInRun) != 0)
                    << kernels->name << " " << 64 * chunk + i;
                ASSERT_EQ((masks.byteWord >> i) & 1, (byte & kWordLetter) != 0)
                    << kernels->name << " " << 64 * chunk + i;
            }
        }
        for (int chunk = 0; chunk < 8; ++chunk) {
            ChunkMasks even, odd;
            kernels->chunkMasks(units.data() + 64 * chunk, even);
            kernels->chunkMasks(oddUnits.data() + 64 * chunk, odd);
            for (int k = 0; k < 32; ++k) {
                auto const unit = unitClasses()[32 * chunk + k];
                for (auto const& [run, word] :
                     {std::pair{even.evenRun, even.evenWord}, std::pair{odd.oddRun, odd.oddWord}}) {
                    ASSERT_EQ((run >> k) & 1, (unit & kInRun) != 0)
                        << kernels->name << " " << 32 * chunk + k;
                    ASSERT_EQ((word >> k) & 1, (unit & kWordLetter) != 0)
                        << kernels->name << " " << 32 * chunk + k;
                }
            }
        }
    }
    // Of the units above U+00FF, runs take only those on the pages the kernels flag.
    for (unsigned unit = 0x100; unit < 65536; ++unit) {
        if ((unitClasses()[unit] & kInRun) != 0) {
            ASSERT_TRUE(isOtherPageHighByte(static_cast<std::uint8_t>(unit >> 8))) << unit;
        }
    }
}

}  // namespace
}  // namespace lumvex::testing
