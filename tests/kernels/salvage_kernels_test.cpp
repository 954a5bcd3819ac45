/*
 * Checks every available SalvageKernels set against a plain reference that works one byte or one
 * 16-bit unit at a time. The reference builds the same ChunkMasks, letter masks and text-range
 * answers from inByteRun, isLatin1Letter, inTextRanges and isOtherPageHighByte. makeChunks
 * supplies mixed 8-bit, 16-bit and binary input rich in range edges. A parameterised suite runs
 * each set through the same tests, so a vector routine must match the reference bit for bit at
 * every start. A further test covers the zip signature search: position, first of two, near misses
 * and a signature cut short.
 */
#include "kernels/salvage_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "salvage_kernel_sets.h"

namespace lumvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- The reference: one byte or unit at a time, as salvage_kernels.h describes it ----

bool inByteRun(std::uint8_t byte) {
    // Tab, LF, CR, printable ASCII and the listed high bytes count as run bytes; every other byte
    // is outside a run.
    return byte == 0x09 || byte == 0x0A || byte == 0x0D || (byte >= 0x20 && byte <= 0x7E) ||
           byte == 0x80 || byte == 0x84 || byte == 0x85 || (byte >= 0x91 && byte <= 0x97) ||
           (byte >= 0xA0 && byte <= 0xFE);
}

bool isLatin1Letter(unsigned unit) {
    // Covers the ASCII letters and the three listed units. It adds the 0xC0..0xFF block with 0xD7
    // and 0xF7 left out.
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit == 0xAA ||
           unit == 0xB5 || unit == 0xBA ||
           (unit >= 0xC0 && unit <= 0xFF && unit != 0xD7 && unit != 0xF7);
}

// Sets bit `at` of a 64-bit mask when `set` is true; `at` must stay below 64.
std::uint64_t bit(bool set, std::size_t at) {
    return std::uint64_t{set} << at;
}

// Bit i of the byte masks describes byte i. The unit masks read the little-endian unit starting at
// each byte j: even starts feed the even masks and odd starts the odd masks, at bit j / 2. It
// therefore reads p[kSalvageChunk], one byte past the chunk, which callers must provide.
ChunkMasks referenceMasks(const std::uint8_t* p) {
    ChunkMasks masks;
    for (std::size_t i = 0; i < kSalvageChunk; ++i) {
        masks.byteRun |= bit(inByteRun(p[i]), i);
        masks.byteWord |= bit(p[i] >= 'a' && p[i] <= 'z', i);
    }
    for (std::size_t j = 0; j < kSalvageChunk; ++j) {
        // Bytes 'a' and 0x00 give unit 0x0061, which lies within 1..0xFF and is a letter.
        unsigned const unit = p[j] | (p[j + 1] << 8);
        bool const odd = j % 2 != 0;
        (odd ? masks.oddRun : masks.evenRun) |= bit(unit >= 1 && unit <= 0xFF, j / 2);
        (odd ? masks.oddWord : masks.evenWord) |= bit(unit <= 0xFF && isLatin1Letter(unit), j / 2);
        (odd ? masks.oddOther : masks.evenOther) |= bit(isOtherPageHighByte(p[j + 1]), j / 2);
    }
    return masks;
}

// Tells whether every aligned unit, at bytes 2k and 2k+1, lies in the text ranges. lowOnOtherPage
// gets bit k when unit k's low byte passes isOtherPageHighByte. Unlike referenceMasks, it reads no
// byte past the chunk.
bool referenceInTextRanges(const std::uint8_t* p, std::uint32_t& lowOnOtherPage) {
    bool all = true;
    lowOnOtherPage = 0;
    for (std::size_t k = 0; k < kSalvageChunk / 2; ++k) {
        // Once one unit fails, later units skip inTextRanges, but the loop still runs to fill
        // every bit of lowOnOtherPage.
        all = all && inTextRanges(static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8)));
        lowOnOtherPage |= static_cast<std::uint32_t>(isOtherPageHighByte(p[2 * k])) << k;
    }
    return all;
}

// ---- Chunks to classify ----

// The ends of every byte range the routines test, and their neighbours.
constexpr std::uint8_t kEdgeBytes[] = {
    0x00, 0x01, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1D, 0x1E, 0x1F, 0x20,
    0x22, 0x23, '@',  'A',  'Z',  '[',  '`',  'a',  'z',  '{',  0x7E, 0x7F, 0x80, 0x81, 0x83,
    0x84, 0x85, 0x86, 0x90, 0x91, 0x97, 0x98, 0x9F, 0xA0, 0xA9, 0xAA, 0xAB, 0xB4, 0xB5, 0xB6,
    0xB9, 0xBA, 0xBB, 0xBF, 0xC0, 0xD6, 0xD7, 0xD8, 0xF6, 0xF7, 0xF8, 0xFE, 0xFF};

// The same for the units of `inTextRanges`.
constexpr char16_t kEdgeUnits[] = {0x0000, 0x0001, 0x036F, 0x0370, 0x0383, 0x0384, 0x038A,
                                   0x038B, 0x038C, 0x038D, 0x03A2, 0x03A3, 0x052F, 0x0530,
                                   0x1DFF, 0x1E00, 0x1FBC, 0x1FBD, 0x1FFF, 0x2000, 0x205F,
                                   0x2060, 0x209F, 0x20A0, 0x20C0, 0x20C1, 0x8000, 0xFFFF};

// 8-bit text, 16-bit text and binary data mixed: edges, zeros (the high bytes of 16-bit
// text) and any byte. Where `units`, whole units of the text ranges with edge units among
// them, so that a chunk now and then holds only text.
Bytes makeChunks(std::size_t count, bool units, std::mt19937& random) {
    // Grows the buffer until it holds at least count bytes. Unit mode appends two bytes at a time,
    // so an odd count gets one extra byte.
    Bytes bytes;
    while (bytes.size() < count) {
        if (units) {
            // About 1 unit in 64 is an edge unit. About a quarter of the rest fall in
            // 0x0100..0x036F, and the others are lowercase ASCII letters.
            char16_t unit = random() % 64 == 0  ? kEdgeUnits[random() % std::size(kEdgeUnits)]
                            : random() % 4 == 0 ? static_cast<char16_t>(0x0100 + random() % 0x0270)
                                                : static_cast<char16_t>(u'a' + random() % 26);
            // Low byte first, the order in which both the unit masks and inTextRanges' callers
            // read units.
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
            continue;
        }
        // One in three each: an edge byte, a zero, or any byte.
        switch (random() % 3) {
            case 0:
                bytes.push_back(kEdgeBytes[random() % std::size(kEdgeBytes)]);
                break;
            case 1:
                bytes.push_back(0);
                break;
            default:
                bytes.push_back(static_cast<std::uint8_t>(random()));
        }
    }
    return bytes;
}

class SalvageKernelsTest : public ::testing::TestWithParam<const SalvageKernels*> {};

TEST_P(SalvageKernelsTest, ClassifyChunksAsTheReferenceDoesByteByByte) {
    auto const& kernels = *GetParam();
    // A fixed seed, so a failing chunk reappears at the same offset on the next run.
    std::mt19937 random(20261213);
    for (bool const units : {false, true}) {
        // Every start within a vector, so that the routines read across its lanes.
        Bytes const bytes = makeChunks(64 * 1024, units, random);
        // A step of 61, coprime to 64, moves the start through every offset modulo 64. The + 1
        // keeps the byte past each chunk, which the unit masks read, inside the buffer.
        for (std::size_t at = 0; at + kSalvageChunk + 1 <= bytes.size(); at += 61) {
            const std::uint8_t* p = bytes.data() + at;
            std::string const where = (units ? "units at " : "bytes at ") + std::to_string(at);

            ChunkMasks masks;
            kernels.chunkMasks(p, masks);
            ChunkMasks const expected = referenceMasks(p);
            ASSERT_EQ(masks.byteRun, expected.byteRun) << where;
            ASSERT_EQ(masks.byteWord, expected.byteWord) << where;
            ASSERT_EQ(masks.evenRun, expected.evenRun) << where;
            ASSERT_EQ(masks.evenWord, expected.evenWord) << where;
            ASSERT_EQ(masks.evenOther, expected.evenOther) << where;
            ASSERT_EQ(masks.oddRun, expected.oddRun) << where;
            ASSERT_EQ(masks.oddWord, expected.oddWord) << where;
            ASSERT_EQ(masks.oddOther, expected.oddOther) << where;

            std::uint64_t lower = 0, unit = 0, expectedLower = 0, expectedUnit = 0;
            // Bit j of lower marks a lowercase ASCII byte. Bit j of unit marks a unit whose high
            // byte is zero and whose low byte is at least 'A', or whose high byte passes
            // isOtherPageHighByte.
            kernels.maybeLetters(p, lower, unit);
            for (std::size_t j = 0; j < kSalvageChunk; ++j) {
                expectedLower |= bit(p[j] >= 'a' && p[j] <= 'z', j);
                expectedUnit |=
                    bit((p[j + 1] == 0 && p[j] >= 'A') || isOtherPageHighByte(p[j + 1]), j);
            }
            ASSERT_EQ(lower, expectedLower) << where;
            ASSERT_EQ(unit, expectedUnit) << where;

            std::uint32_t expectedOther = 0;
            bool const text = referenceInTextRanges(p, expectedOther);
            ASSERT_EQ(kernels.unitsInTextRanges(p), text) << where;
            // textChunk may be missing from a set. Where it is present, it must give the same
            // answer as unitsInTextRanges and also return the low-byte mask.
            if (kernels.textChunk != nullptr) {
                std::uint32_t other = 0;
                ASSERT_EQ(kernels.textChunk(p, other), text) << where;
                ASSERT_EQ(other, expectedOther) << where;
            }
        }
    }
}

// Every unit at the ends and in the middle of each vector half.
TEST_P(SalvageKernelsTest, TellTextRangesOfEveryUnitWhereverItStands) {
    auto const& kernels = *GetParam();
    // Every aligned unit starts as 'a', 0, and the extra byte at the end stays zero.
    Bytes chunk(kSalvageChunk + 1, 0);
    for (std::size_t k = 0; k < kSalvageChunk / 2; ++k) {
        chunk[2 * k] = 'a';
    }
    for (unsigned unit = 0; unit < 65536; ++unit) {
        bool const expected = inTextRanges(static_cast<char16_t>(unit));
        for (int const at : {0, 7, 15, 16, 31}) {
            chunk[2 * at] = static_cast<std::uint8_t>(unit & 0xFF);
            chunk[2 * at + 1] = static_cast<std::uint8_t>(unit >> 8);
            ASSERT_EQ(kernels.unitsInTextRanges(chunk.data()), expected) << unit << " at " << at;
            if (kernels.textChunk != nullptr) {
                std::uint32_t other = 0;
                ASSERT_EQ(kernels.textChunk(chunk.data(), other), expected) << unit << " at " << at;
            }
            // The probed unit is set back to 'a', 0, so each check differs from the background in
            // one unit only.
            chunk[2 * at] = 'a';
            chunk[2 * at + 1] = 0;
        }
    }
}

// A signature at every place of inputs of every length up to a few vectors, behind near
// misses; the first of two is the one found, and one that lacks a byte is none.
TEST_P(SalvageKernelsTest, FindTheFirstZipSignature) {
    auto const& kernels = *GetParam();
    // "PK" followed by what no signature holds: 1 3, 5 5, 7 8 (a data descriptor's).
    constexpr std::uint8_t kNearMisses[] = {'P', 'K', 1,   3,   'P', 'K', 5,
                                            5,   'P', 'P', 'K', 7,   8,   'K'};
    // Three signatures the search must find; placements below use them in turn.
    constexpr std::array<std::array<std::uint8_t, 4>, 3> kSignatures{
        {{'P', 'K', 1, 2}, {'P', 'K', 3, 4}, {'P', 'K', 5, 6}}};
    // Offsets 0, 1 and 5 move the input's start away from the buffer's own alignment.
    for (std::size_t const offset : {0, 1, 5}) {
        for (std::size_t length = 0; length <= 140; ++length) {
            Bytes bytes(offset + length);
            for (std::size_t i = 0; i < length; ++i) {
                bytes[offset + i] = kNearMisses[i % std::size(kNearMisses)];
            }
            const std::uint8_t* p = bytes.data() + offset;
            const std::uint8_t* end = p + length;
            // With near misses only, the search must return end, meaning nothing was found.
            ASSERT_EQ(kernels.findZipSignature(p, end), end) << "none in " << length;
            if (length >= 3) {
                // The first three bytes of a signature at the very end must not count, so a match
                // needs all four bytes before end.
                std::copy_n(kSignatures[1].begin(), 3, bytes.begin() + offset + length - 3);
                ASSERT_EQ(kernels.findZipSignature(p, end), end) << "cut off in " << length;
            }
            for (std::size_t at = 0; at + 4 <= length; ++at) {
                Bytes placed = bytes;
                auto const& signature = kSignatures[at % kSignatures.size()];
                std::copy(signature.begin(), signature.end(), placed.begin() + offset + at);
                // A second signature 8 bytes later, placed when it fits, checks that the earlier
                // one is returned.
                if (at + 12 <= length) {
                    std::copy(signature.begin(), signature.end(), placed.begin() + offset + at + 8);
                }
                const std::uint8_t* q = placed.data() + offset;
                ASSERT_EQ(kernels.findZipSignature(q, q + length), q + at)
                    << "at " << at << " of " << length << ", offset " << offset;
            }
        }
    }
}

// Runs the suite once per set that salvageKernelSets offers, naming each run after its set.
INSTANTIATE_TEST_SUITE_P(EveryAvailableSet, SalvageKernelsTest,
                         ::testing::ValuesIn(testing::salvageKernelSets()),
                         [](auto const& test) { return std::string(test.param->name); });

}  // namespace
}  // namespace lumvex
