#include "recovery/run_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "recovery/character_classes.h"
#include "recovery/format_records.h"
#include "recovery/number_table.h"

namespace lumvex::recovery {
namespace {

constexpr std::size_t kChunk = kSalvageChunk;  // bytes classified at once, one bit each
// Bytes after a chunk that must be there before it is classified: the records around a
// run that closes in it are looked at (`isFormatRecord`) as far as the run's start and 72.
constexpr std::size_t kLookahead = kChunk + 72;
constexpr std::size_t kBlock = 1024 * 1024;  // bytes taken in between two compactions
constexpr std::size_t kDefaultKeep = 64 * 1024;
constexpr std::size_t kWord8 = 4;   // lowercase letters in a row that prove 8-bit text
constexpr std::size_t kWord16 = 3;  // letters in a row that prove 16-bit text

std::uint64_t lowMask(unsigned bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// Positions where `count` set bits in a row begin.
std::uint64_t startsOfRows(std::uint64_t bits, std::size_t count) {
    // `count` is at most 4: the longest word asked for.
    std::uint64_t rows = bits;
    if (count > 1) {
        rows &= bits >> 1;
    }
    if (count > 2) {
        rows &= bits >> 2;
    }
    if (count > 3) {
        rows &= bits >> 3;
    }
    return rows;
}

// Positions where `length` bits in a row begin, `step` bits apart, including rows that
// run on into the next chunk's bits `next`.
std::uint64_t rowsInto(std::uint64_t bits, std::uint64_t next, std::size_t length, unsigned step) {
    std::uint64_t rows = bits;
    for (std::size_t k = 1; k < length; ++k) {
        auto const shift = static_cast<unsigned>(step * k);
        rows &= (bits >> shift) | (next << (64 - shift));
    }
    return rows;
}

// Per 16-bit unit, whether it is readable, a letter and a space, as three 10-bit fields
// (bits 0, 10 and 20), so that one addition a unit counts all three.
constexpr std::size_t kCountedAtOnce = 1023;
constexpr unsigned kLetterField = 10;
constexpr unsigned kSpaceField = 20;

const std::array<std::uint32_t, 65536>& unitCounts() {
    static auto const counts = [] {
        std::array<std::uint32_t, 65536> table{};
        auto const& units = unitClasses();
        for (std::size_t unit = 0; unit < table.size(); ++unit) {
            unsigned const bits = units[unit];
            table[unit] = (bits & kReadable) | (((bits & kLetter) != 0) << kLetterField) |
                          (((bits & kSpace) != 0) << kSpaceField);
        }
        return table;
    }();
    return counts;
}

// The sum of the `unitCounts` of the `count` 16-bit units at `p`, at most `kCountedAtOnce`.
std::uint32_t countUnits(const std::uint8_t* p, std::size_t count) {
    auto const& counts = unitCounts();
    auto unitAt = [p](std::size_t i) -> unsigned {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint16_t unit;
            std::memcpy(&unit, p + 2 * i, 2);
            return unit;
        }
        return unsigned(p[2 * i]) | (unsigned(p[2 * i + 1]) << 8);
    };
    // Four sums, so that the loads of one unit need not wait for the last addition.
    std::uint32_t first = 0, second = 0, third = 0, fourth = 0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        first += counts[unitAt(i)];
        second += counts[unitAt(i + 1)];
        third += counts[unitAt(i + 2)];
        fourth += counts[unitAt(i + 3)];
    }
    for (; i < count; ++i) {
        first += counts[unitAt(i)];
    }
    return first + second + third + fourth;
}

}  // namespace

// One kind of run: 8-bit, or 16-bit at even or at odd offsets, and the run open in it.
// Only what the chunks need is followed here; a run that holds a word is measured
// when it closes.
struct RunFinder::Lane {
    int width = 1;
    int alignment = 0;  // file offset of the lane's units, modulo 2
    std::size_t wordLength = kWord8;

    bool open = false;
    // Not followed since a chunk without a word: worked out again from the bytes when a
    // chunk needs it. Only a lane without a run that holds a word rests so.
    bool resting = false;
    bool streaming = false;   // part of the run is written already
    bool dropped = false;     // grew too long without looking like text
    std::int64_t start = 0;   // first unit not yet written
    std::size_t wordRun = 0;  // word letters in a row at the end so far
    bool hasWord = false;

    std::int64_t offsetOf(unsigned position, std::int64_t chunkOffset) const {
        return chunkOffset + std::int64_t(position) * width + (width == 2 ? alignment : 0);
    }
    bool mayRest() const { return resting || !open || dropped || !(hasWord || streaming); }
    void begin(std::int64_t offset) {
        open = true;
        streaming = false;
        dropped = false;
        start = offset;
        wordRun = 0;
        hasWord = false;
    }
};

// A run without the controls at its ends, and what it holds: counted in full, or for long
// 16-bit runs as far as it takes to tell whether the run `looksLikeText`.
struct RunFinder::Measure {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t readable = 0;
    std::int64_t letters = 0;
    std::int64_t spaces = 0;
};

namespace {

// A run must be kept until it can have `minLength` characters, two bytes each in 16-bit
// text: a run with fewer when it outgrows what is kept would be dropped, however long it
// goes on.
std::size_t keptFor(std::size_t minLength) {
    return std::max(kDefaultKeep, 2 * minLength + 4 * kChunk);
}

}  // namespace

RunFinder::RunFinder(RecoveredText& out, RecoveryOptions options)
    : options(options),
      keepLimit(keptFor(options.minLength)),
      emitter(out),
      lanes(new Lane[3]),
      buffer(keepLimit + kBlock + 4 * kChunk),
      kernels(&bestSalvageKernels()) {
    this->options.minLength = std::max<std::size_t>(options.minLength, 1);
    resetLanes();
}

void RunFinder::resetLanes() {
    for (int i = 0; i < 3; ++i) {
        lanes[i] = Lane{};
        lanes[i].width = i == 0 ? 1 : 2;
        lanes[i].alignment = i == 0 ? 0 : i - 1;
        lanes[i].wordLength = std::min(i == 0 ? kWord8 : kWord16, options.minLength);
    }
}

RunFinder::~RunFinder() = default;

Status RunFinder::feed(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto const count = std::min(bytes.size(), buffer.size() - filled);
        std::memcpy(buffer.data() + filled, bytes.data(), count);
        filled += count;
        bytes = bytes.subspan(count);
        if (auto status = process(false); !status) {
            return status;
        }
    }
    return Status::success();
}

Status RunFinder::commit(std::size_t count) {
    filled += std::min(count, buffer.size() - filled);
    return process(false);
}

Status RunFinder::finish() {
    if (auto status = process(true); !status) {
        return status;
    }
    for (int i = 0; i < 3; ++i) {
        if (lanes[i].open) {
            // The last unit of a 16-bit lane ends where the file ends.
            close(lanes[i],
                  bufferBase + std::int64_t(filled) -
                      (lanes[i].width == 2 ? std::int64_t(filled - lanes[i].alignment) % 2 : 0));
        }
    }
    if (auto status = writeClosed(); !status) {
        return status;
    }
    return emitter.flush();
}

Status RunFinder::endPart() {
    if (auto status = finish(); !status) {
        return status;
    }
    // What comes next starts afresh, at an even offset like every buffer.
    bufferBase += static_cast<std::int64_t>(filled);
    bufferBase += bufferBase & 1;
    filled = processed = 0;
    resetLanes();
    closed.clear();
    checkedUpTo = partStart = bufferBase;
    maybeAt = -1;
    return Status::success();
}

Status RunFinder::process(bool last) {
    // A chunk needs the byte after it for the 16-bit unit at its last offset, and the
    // records around its runs a few more.
    while (filled - processed > kLookahead || (last && processed < filled)) {
        processed = std::min(processed + processChunk(processed, last), filled);
        if (!closed.empty()) {
            if (auto status = writeClosed(); !status) {
                return status;
            }
        }
    }
    if (last) {
        return Status::success();
    }
    if (auto status = keepWithinLimit(); !status) {
        return status;
    }
    // Keep the unprocessed bytes and those of open runs; the rest of the buffer is free.
    // A resting lane's run may reach back as far as a run is kept, and the lane needs
    // the unit before it: so much stays, whichever lanes rest now or later.
    std::int64_t const reach = bufferBase + std::int64_t(processed) - std::int64_t(keepLimit) - 2;
    std::size_t keepFrom =
        std::min(processed, static_cast<std::size_t>(std::max(reach, bufferBase) - bufferBase));
    for (int i = 0; i < 3; ++i) {
        auto const& lane = lanes[i];
        if (lane.open && !lane.dropped) {
            keepFrom = std::min(keepFrom, static_cast<std::size_t>(lane.start - bufferBase));
        }
    }
    keepFrom &= ~std::size_t{1};  // the buffer starts at an even offset, as chunks do
    std::memmove(buffer.data(), buffer.data() + keepFrom, filled - keepFrom);
    bufferBase += static_cast<std::int64_t>(keepFrom);
    filled -= keepFrom;
    processed -= keepFrom;
    return Status::success();
}

std::size_t RunFinder::processChunk(std::size_t at, bool last) {
    auto const& units = unitClasses();
    const std::uint8_t* p = buffer.data() + at;
    auto const available = filled - at;
    std::int64_t const offset = bufferBase + static_cast<std::int64_t>(at);
    // Most chunks of binary data hold no word: the lanes rest through them. Within 16-bit
    // text the two other lanes rest, and the text's lane only needs to know that its run
    // goes on, as long as it holds a word already (what follows counts for nothing then).
    if (skipping && available > 2 * kChunk) {
        unsigned const resting = lanesWithoutWord(at);
        int active = -1;
        if (resting == 0b101 || resting == 0b011) {
            active = resting == 0b101 ? 1 : 2;
            auto const& lane = lanes[active];
            if (!lane.open || lane.resting || lane.dropped || !(lane.hasWord || lane.streaming) ||
                !kernels->unitsInTextRanges(p + lane.alignment)) {
                active = -2;
            }
        }
        if (resting == 0b111 || active >= 0) {
            for (int i = 0; i < 3; ++i) {
                if (i != active) {
                    lanes[i].resting = true;
                    lanes[i].open = false;
                }
            }
            // The text goes on, mostly, for many chunks more.
            std::size_t took = kChunk;
            if (active >= 0 && kernels->textChunk != nullptr && lanes[0].wordLength >= 2) {
                took += textAhead(at + took, active);
            }
            return took;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (lanes[i].resting) {
            followAgain(lanes[i], offset);
        }
    }
    ChunkMasks masks;
    if (!last || available > kChunk) {
        kernels->chunkMasks(p, masks);
    } else {
        // The file's last chunk: no unit reaches past its end.
        auto const& bytes = byteClasses();
        for (std::size_t k = 0; k < available && k < kChunk; ++k) {
            std::uint64_t const bits = bytes[p[k]];
            masks.byteRun |= (bits >> 7) << k;
            masks.byteWord |= ((bits >> 6) & 1) << k;
        }
        for (std::size_t k = 0; k + 1 < available && k < kChunk; ++k) {
            ((k & 1) != 0 ? masks.oddOther : masks.evenOther) |= std::uint64_t{1} << (k / 2);
        }
    }
    // The units on other pages, and all of the last chunk, from the table: both lanes in
    // one mask (even units low, odd ones high), four a round, so that the loop's end is
    // foreseeable for the few such units of binary data.
    std::uint64_t flagged = masks.evenOther | (masks.oddOther << 32);
    std::uint64_t addRun = 0, addWord = 0;
    while (flagged != 0) {
        for (int round = 0; round < 4; ++round) {
            std::uint64_t const valid = flagged != 0 ? 1 : 0;
            auto const k = static_cast<unsigned>(std::countr_zero(flagged)) & 63;
            flagged &= flagged - 1;
            unsigned const j = 2 * (k & 31) + (k >> 5);
            std::uint64_t const bits = units[unsigned(p[j]) | (unsigned(p[j + 1]) << 8)];
            addRun |= ((bits >> 7) & valid) << k;
            addWord |= ((bits >> 6) & valid) << k;
        }
    }
    masks.evenRun |= addRun & 0xFFFFFFFF;
    masks.oddRun |= addRun >> 32;
    masks.evenWord |= addWord & 0xFFFFFFFF;
    masks.oddWord |= addWord >> 32;
    scanLane(lanes[0], masks.byteRun, masks.byteWord, offset);
    scanLane(lanes[1], masks.evenRun, masks.evenWord, offset);
    scanLane(lanes[2], masks.oddRun, masks.oddWord, offset);
    return kChunk;
}

// The lanes that may rest through the chunk at `at` (bit i for lane i): those without a
// run that holds a word, in which no word starts in the chunk, judged by a wider set of
// letters than the lanes use: lowercase ASCII for 8-bit words, and for 16-bit words any
// unit whose high byte is 0 (with a low byte from 'A' up) or a page `isOtherPageHighByte`
// names. Needs the next chunk and one byte more, for words that reach into it.
unsigned RunFinder::lanesWithoutWord(std::size_t at) {
    // Only the 8-bit lane resting with one or both others is of use to the caller.
    if (!lanes[0].mayRest() || !(lanes[1].mayRest() || lanes[2].mayRest())) {
        return 0;
    }
    std::int64_t const offset = bufferBase + static_cast<std::int64_t>(at);
    auto const maybeLetters = kernels->maybeLetters;
    std::uint64_t byteBits = 0, unitBits = 0;
    if (maybeAt == offset) {
        byteBits = maybeByte;
        unitBits = maybeUnit;
    } else {
        maybeLetters(buffer.data() + at, byteBits, unitBits);
    }
    maybeAt = offset + std::int64_t(kChunk);
    maybeLetters(buffer.data() + at + kChunk, maybeByte, maybeUnit);
    unsigned resting = 0;
    // Nor may a word that began in the chunk before end in this one.
    auto const& bytes = lanes[0];
    if (bytes.mayRest() &&
        !(bytes.open && !bytes.resting && bytes.wordRun > 0 &&
          bytes.wordRun + std::size_t(std::countr_one(byteBits)) >= bytes.wordLength)) {
        resting |= rowsInto(byteBits, maybeByte, bytes.wordLength, 1) == 0 ? 1u : 0u;
    }
    std::uint64_t const unitRows = rowsInto(unitBits, maybeUnit, lanes[1].wordLength, 2);
    for (int i = 1; i < 3; ++i) {
        auto const& lane = lanes[i];
        std::uint64_t const ownRows = unitRows & (i == 1 ? 0x5555555555555555 : 0xAAAAAAAAAAAAAAAA);
        if (lane.mayRest() && !(lane.open && !lane.resting && lane.wordRun > 0) && ownRows == 0) {
            resting |= 1u << i;
        }
    }
    return resting;
}

// For the chunks from `at` on, after one in which only lane `active` was followed: how many
// bytes of them the same holds for (while two chunks more are there), told chunk by chunk
// from the units of that lane. When they lie in the text ranges, their high bytes are no
// lowercase letters, and neither is the byte before the first of them, the high byte of
// a unit in the run; so no 8-bit word of two or more letters starts in the chunk. A unit
// of the other 16-bit lane between two of them may be a letter only where the low byte of
// the later one is a high byte `isOtherPageHighByte` names; those after the chunk are
// looked at one by one.
std::size_t RunFinder::textAhead(std::size_t at, int active) {
    // Fetched once: the loop runs for most of a 16-bit text.
    auto const textChunk = kernels->textChunk;
    int const alignment = lanes[active].alignment;
    std::size_t const wordLength = lanes[1].wordLength;
    std::size_t took = 0;
    for (; filled - (at + took) > 2 * kChunk; took += kChunk) {
        const std::uint8_t* p = buffer.data() + at + took;
        std::uint32_t lowOnOtherPage = 0;
        if (!textChunk(p + alignment, lowOnOtherPage)) {
            break;
        }
        // As `maybeLetters` tells for the unit that starts at byte j.
        auto maybeAt = [p](std::size_t j) -> std::uint64_t {
            return (p[j + 1] == 0 && p[j] >= 'A') || isOtherPageHighByte(p[j + 1]) ? 1 : 0;
        };
        // Bit k: the other lane's unit k, up to the two after the chunk that a word
        // starting in it may reach.
        std::uint64_t const maybe =
            alignment == 0 ? (lowOnOtherPage >> 1) | (maybeAt(63) << 31) | (maybeAt(65) << 32) |
                                 (maybeAt(67) << 33)
                           : lowOnOtherPage | (maybeAt(64) << 32) | (maybeAt(66) << 33);
        if ((rowsInto(maybe, 0, wordLength, 1) & 0xFFFFFFFF) != 0) {
            break;
        }
    }
    return took;
}

bool RunFinder::inRunAt(const Lane& lane, std::int64_t offset) const {
    const std::uint8_t* p = buffer.data() + (offset - bufferBase);
    std::uint8_t const bits = lane.width == 1
                                  ? byteClasses()[p[0]]
                                  : unitClasses()[unsigned(p[0]) | (unsigned(p[1]) << 8)];
    return (bits & kInRun) != 0;
}

// A resting lane as following it chunk by chunk would have left it at `chunkOffset`: the
// run that reaches there (which holds no word, or the chunk would not have been passed
// over), begun after the last unit that is not in a run, and dropped when a check found
// it longer than what the finder keeps.
void RunFinder::followAgain(Lane& lane, std::int64_t chunkOffset) {
    lane.resting = false;
    lane.open = false;
    auto const width = lane.width;
    std::int64_t last = chunkOffset - (width == 2 && lane.alignment == 0 ? 2 : 1);
    if (last < partStart || !inRunAt(lane, last)) {
        return;
    }
    std::int64_t const dropBelow = checkedUpTo - std::int64_t(keepLimit);
    std::int64_t const floor = std::max<std::int64_t>(dropBelow - width, partStart);
    while (last >= floor && inRunAt(lane, last)) {
        last -= width;
    }
    lane.begin(last + width);
    lane.dropped = lane.start < dropBelow;
}

void RunFinder::scanLane(Lane& lane, std::uint64_t inRun, std::uint64_t wordLetters,
                         std::int64_t chunkOffset) {
    unsigned const units = lane.width == 1 ? 64 : 32;
    std::uint64_t const words = startsOfRows(wordLetters, lane.wordLength);
    if (!lane.open && words == 0 && ((inRun >> (units - 1)) & 1) == 0) {
        return;  // most chunks of binary data
    }
    unsigned position = 0;
    if (lane.open) {
        auto const ones = static_cast<unsigned>(std::countr_one(inRun));
        std::uint64_t const segment = lowMask(ones);
        if (!lane.hasWord) {
            auto const leading = static_cast<std::size_t>(std::countr_one(wordLetters));
            lane.hasWord = (lane.wordRun > 0 && lane.wordRun + leading >= lane.wordLength) ||
                           (words & segment) != 0;
        }
        if (ones == units) {
            auto const trailing =
                static_cast<std::size_t>(std::countl_one(wordLetters << (64 - units)));
            lane.wordRun = trailing == units ? lane.wordRun + units : trailing;
            return;
        }
        close(lane, lane.offsetOf(ones, chunkOffset));
        position = ones;
    }
    // Only runs that hold a word can look like text; the others close unseen, except the
    // one still open at the chunk's end.
    std::uint64_t pending = words & ~lowMask(position);
    while (pending != 0) {
        auto const word = static_cast<unsigned>(std::countr_zero(pending));
        std::uint64_t const gaps = ~inRun & lowMask(word);
        unsigned const from = gaps != 0 ? 64 - std::countl_zero(gaps) : 0;
        unsigned const to = word + static_cast<unsigned>(std::countr_one(inRun >> word));
        lane.begin(lane.offsetOf(from, chunkOffset));
        lane.hasWord = true;
        if (to == units) {
            return;
        }
        close(lane, lane.offsetOf(to, chunkOffset));
        pending &= ~lowMask(to);
        position = to;
    }
    if ((inRun >> (units - 1)) & 1) {
        std::uint64_t const gaps = ~inRun & lowMask(units) & ~lowMask(position);
        unsigned const from = gaps != 0 ? 64 - std::countl_zero(gaps) : position;
        lane.begin(lane.offsetOf(from, chunkOffset));
        lane.wordRun = static_cast<std::size_t>(std::countl_one(wordLetters << (64 - units)));
    }
}

RunFinder::Measure RunFinder::measure(std::int64_t start, std::int64_t end, int width) const {
    auto const& bytes = byteClasses();
    auto const& units = unitClasses();
    const std::uint8_t* p = buffer.data() + (start - bufferBase);
    auto const count = static_cast<std::size_t>((end - start) / width);
    auto classOf = [&](std::size_t i) -> unsigned {
        return width == 1 ? bytes[p[i]] : units[unsigned(p[2 * i]) | (unsigned(p[2 * i + 1]) << 8)];
    };
    Measure run;
    // Controls at the ends do not belong to the text; inside they count for nothing.
    std::size_t first = 0;
    while (first < count && (classOf(first) & kReadable) == 0) {
        ++first;
    }
    if (first == count) {
        run.start = run.end = end;
        return run;
    }
    std::size_t last = count;
    while ((classOf(last - 1) & kReadable) == 0) {
        --last;
    }
    // Letters and spaces are readable, so the bits add up without a branch.
    std::int64_t readable = 0, letters = 0, spaces = 0;
    if (width == 1) {
        for (std::size_t i = first; i < last; ++i) {
            unsigned const bits = bytes[p[i]];
            readable += bits & kReadable;
            letters += (bits >> 1) & 1;
            spaces += (bits >> 2) & 1;
        }
    } else if (!countInFull && last - first >= kCountedAtOnce) {
        // Text is told long before its end as a rule: once enough units are readable and
        // the letters lead the other visible characters by as many units as are left, the
        // rest cannot turn the verdict, and counting stops.
        for (std::size_t i = first; i < last;) {
            std::size_t const block = std::min(kCountedAtOnce, last - i);
            std::uint32_t const sum = countUnits(p + 2 * i, block);
            readable += sum & 0x3FF;
            letters += (sum >> kLetterField) & 0x3FF;
            spaces += sum >> kSpaceField;
            i += block;
            std::int64_t const others = readable - letters - spaces;
            if (readable >= std::int64_t(options.minLength) &&
                letters - others >= std::int64_t(last - i)) {
                break;
            }
        }
    } else {
        for (std::size_t i = first; i < last; ++i) {
            unsigned const bits = units[unsigned(p[2 * i]) | (unsigned(p[2 * i + 1]) << 8)];
            readable += bits & kReadable;
            letters += (bits >> 1) & 1;
            spaces += (bits >> 2) & 1;
        }
    }
    run.readable = readable;
    run.letters = letters;
    run.spaces = spaces;
    run.start = start + std::int64_t(first) * width;
    run.end = start + std::int64_t(last) * width;
    return run;
}

bool RunFinder::looksLikeText(const Measure& run, int width) const {
    if (run.readable < std::int64_t(options.minLength)) {
        return false;
    }
    if (2 * run.letters >= run.readable - run.spaces) {
        return true;
    }
    // Few letters: text only as a table of figures.
    auto const* bytes = buffer.data() + (run.start - bufferBase);
    return looksLikeNumberTable(bytes, static_cast<std::size_t>((run.end - run.start) / width),
                                width);
}

void RunFinder::close(Lane& lane, std::int64_t end) {
    lane.open = false;
    if (lane.dropped || !(lane.streaming || lane.hasWord)) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        auto const& other = lanes[i];
        if (&other != &lane && other.open && other.streaming) {
            return;  // inside a long run of another kind: noise, and it would split the line
        }
    }
    closed.push_back({lane.start, end, lane.width, lane.streaming});
}

// The bytes looked at around a run are the same whatever pieces the input came in: those
// from the run's end back to what the finder keeps at least, and after it what
// `kLookahead` holds.
bool RunFinder::formatRecord(std::int64_t start, std::int64_t end, int width) const {
    std::int64_t const floor = std::max({bufferBase, partStart, end - std::int64_t(keepLimit)});
    if (start < floor) {
        return false;
    }
    auto const from = static_cast<std::size_t>(floor - bufferBase);
    std::span<const std::uint8_t> const around(buffer.data() + from, filled - from);
    return isFormatRecord(around, static_cast<std::size_t>(start - floor),
                          static_cast<std::size_t>(end - floor), width);
}

Status RunFinder::writeClosed() {
    // In file order of their text: controls at a run's start do not count.
    std::size_t kept = 0;
    for (auto run : closed) {
        auto const measured = measure(run.start, run.end, run.width);
        if (run.streaming) {
            // Its start was text; what follows to its end belongs to it, whatever it holds.
            run.end = measured.end;
        } else if (looksLikeText(measured, run.width) &&
                   !formatRecord(measured.start, measured.end, run.width)) {
            run.start = measured.start;
            run.end = measured.end;
        } else {
            continue;
        }
        closed[kept++] = run;
    }
    closed.resize(kept);
    std::stable_sort(closed.begin(), closed.end(),
                     [](const Closed& a, const Closed& b) { return a.start < b.start; });
    Status status;
    for (auto const& run : closed) {
        status = emit(run.start, run.end, run.width);
        if (status) {
            status = emitter.endLine();
        }
        if (!status) {
            break;
        }
    }
    closed.clear();
    return status;
}

// A run that spans more than the finder keeps is written up to here and goes on, on
// the same line, or dropped, if it does not look like text by now.
Status RunFinder::keepWithinLimit() {
    std::int64_t const done = bufferBase + static_cast<std::int64_t>(processed);
    checkedUpTo = done;
    for (int i = 0; i < 3; ++i) {
        auto& lane = lanes[i];
        if (!lane.open || lane.dropped || done - lane.start <= std::int64_t(keepLimit)) {
            continue;
        }
        // The open run reaches the last unit of the last chunk.
        std::int64_t const end = done + (lane.width == 2 ? lane.alignment : 0);
        auto const measured = measure(lane.start, end, lane.width);
        if (!lane.streaming && !(lane.hasWord && looksLikeText(measured, lane.width))) {
            lane.dropped = true;
            continue;
        }
        auto const from = lane.streaming ? lane.start : measured.start;
        if (auto status = emit(from, measured.end, lane.width); !status) {
            return status;
        }
        lane.streaming = true;
        // Controls after the last readable unit are kept: they may become a space.
        lane.start = std::max(measured.end, end - std::int64_t(keepLimit) / 2);
        lane.start -= (lane.start - lane.alignment * (lane.width - 1)) % lane.width;
    }
    return Status::success();
}

Status RunFinder::emit(std::int64_t start, std::int64_t end, int width) {
    if (end <= start) {
        return Status::success();
    }
    auto const* bytes = buffer.data() + (start - bufferBase);
    return emitter.units(bytes, static_cast<std::size_t>((end - start) / width), width);
}

}  // namespace lumvex::recovery
