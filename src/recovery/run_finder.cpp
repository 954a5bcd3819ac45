#include "recovery/run_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "recovery/character_classes.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define LUMVEX_RECOVERY_SSE2 1
#endif

namespace lumvex::recovery {
namespace {

constexpr std::size_t kChunk = 64;           // bytes classified at once, one bit each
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

// High bytes of the units above U+00FF that `unitClasses` lets into a run:
// U+0100..U+06FF and U+1E00..U+22FF.
bool isOtherPageHighByte(std::uint8_t byte) {
    return (byte >= 0x01 && byte <= 0x06) || (byte >= 0x1E && byte <= 0x22);
}

struct HighByteBits {
    std::uint64_t zero = 0;          // the byte is 0
    std::uint64_t otherPage = 0;     // `isOtherPageHighByte`
    std::uint64_t latin1Letter = 0;  // a letter of U+0000..U+00FF as a low byte
};

HighByteBits highByteChunkBits(const std::uint8_t* p) {
    HighByteBits bits;
#ifdef LUMVEX_RECOVERY_SSE2
    __m128i const zero = _mm_setzero_si128();
    auto within = [zero](__m128i v, int first, int last) {
        __m128i const shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
        return _mm_cmpeq_epi8(
            _mm_subs_epu8(shifted, _mm_set1_epi8(static_cast<char>(last - first))), zero);
    };
    auto is = [](__m128i v, int value) {
        return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)));
    };
    for (std::size_t i = 0; i < kChunk; i += 16) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        bits.zero |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << i;
        __m128i const other = _mm_or_si128(within(v, 0x01, 0x06), within(v, 0x1E, 0x22));
        bits.otherPage |= std::uint64_t(unsigned(_mm_movemask_epi8(other))) << i;
        __m128i letter = _mm_or_si128(within(v, 'A', 'Z'), within(v, 'a', 'z'));
        letter = _mm_or_si128(letter, _mm_andnot_si128(_mm_or_si128(is(v, 0xD7), is(v, 0xF7)),
                                                       within(v, 0xC0, 0xFF)));
        letter =
            _mm_or_si128(letter, _mm_or_si128(is(v, 0xAA), _mm_or_si128(is(v, 0xB5), is(v, 0xBA))));
        bits.latin1Letter |= std::uint64_t(unsigned(_mm_movemask_epi8(letter))) << i;
    }
#else
    auto const& units = unitClasses();
    for (std::size_t i = 0; i < kChunk; ++i) {
        bits.zero |= std::uint64_t(p[i] == 0) << i;
        bits.otherPage |= std::uint64_t(isOtherPageHighByte(p[i])) << i;
        bits.latin1Letter |= std::uint64_t((units[p[i]] & kWordLetter) != 0) << i;
    }
#endif
    return bits;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMVEX_RECOVERY_AVX2 __attribute__((target("avx2")))

LUMVEX_RECOVERY_AVX2 inline __m256i withinAvx2(__m256i v, int first, int last) {
    __m256i const shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(first)));
    return _mm256_cmpeq_epi8(
        _mm256_subs_epu8(shifted, _mm256_set1_epi8(static_cast<char>(last - first))),
        _mm256_setzero_si256());
}

LUMVEX_RECOVERY_AVX2 inline __m256i isAvx2(__m256i v, int value) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(value)));
}

LUMVEX_RECOVERY_AVX2 inline std::uint64_t bitsAvx2(__m256i v) {
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(v)));
}

// Both sets of bits at once, 32 bytes a step, where the processor has AVX2.
LUMVEX_RECOVERY_AVX2 void chunkBitsAvx2(const std::uint8_t* p, ChunkBits& bytes,
                                        HighByteBits& high) {
    bytes = {};
    high = {};
    for (std::size_t i = 0; i < kChunk; i += 32) {
        __m256i const v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i run = _mm256_or_si256(withinAvx2(v, 0x20, 0x7E), withinAvx2(v, 0xA0, 0xFE));
        run = _mm256_or_si256(
            run, _mm256_or_si256(withinAvx2(v, 0x91, 0x97), withinAvx2(v, 0x84, 0x85)));
        run = _mm256_or_si256(run, _mm256_or_si256(withinAvx2(v, 0x09, 0x0A), isAvx2(v, 0x0D)));
        run = _mm256_or_si256(run, isAvx2(v, 0x80));
        bytes.inRun |= bitsAvx2(run) << i;
        __m256i const lower = withinAvx2(v, 'a', 'z');
        bytes.word |= bitsAvx2(lower) << i;
        high.zero |= bitsAvx2(isAvx2(v, 0)) << i;
        high.otherPage |=
            bitsAvx2(_mm256_or_si256(withinAvx2(v, 0x01, 0x06), withinAvx2(v, 0x1E, 0x22))) << i;
        __m256i letter = _mm256_or_si256(withinAvx2(v, 'A', 'Z'), lower);
        letter = _mm256_or_si256(
            letter, _mm256_andnot_si256(_mm256_or_si256(isAvx2(v, 0xD7), isAvx2(v, 0xF7)),
                                        withinAvx2(v, 0xC0, 0xFF)));
        letter = _mm256_or_si256(
            letter,
            _mm256_or_si256(isAvx2(v, 0xAA), _mm256_or_si256(isAvx2(v, 0xB5), isAvx2(v, 0xBA))));
        high.latin1Letter |= bitsAvx2(letter) << i;
    }
}

bool haveAvx2() {
    static bool const have = __builtin_cpu_supports("avx2");
    return have;
}
#else
void chunkBitsAvx2(const std::uint8_t*, ChunkBits&, HighByteBits&) {}
bool haveAvx2() {
    return false;
}
#endif

void chunkBits(const std::uint8_t* p, ChunkBits& bytes, HighByteBits& high) {
    if (haveAvx2()) {
        chunkBitsAvx2(p, bytes, high);
    } else {
        bytes = byteChunkBits(p);
        high = highByteChunkBits(p);
    }
}

// Bits 0, 2, 4, … of `bits` as bits 0, 1, 2, …
std::uint64_t evenBits(std::uint64_t bits) {
    bits &= 0x5555555555555555;
    bits = (bits | (bits >> 1)) & 0x3333333333333333;
    bits = (bits | (bits >> 2)) & 0x0F0F0F0F0F0F0F0F;
    bits = (bits | (bits >> 4)) & 0x00FF00FF00FF00FF;
    bits = (bits | (bits >> 8)) & 0x0000FFFF0000FFFF;
    return (bits | (bits >> 16)) & 0x00000000FFFFFFFF;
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
    bool streaming = false;   // part of the run is written already
    bool dropped = false;     // grew too long without looking like text
    std::int64_t start = 0;   // first unit not yet written
    std::size_t wordRun = 0;  // word letters in a row at the end so far
    bool hasWord = false;

    std::int64_t offsetOf(unsigned position, std::int64_t chunkOffset) const {
        return chunkOffset + std::int64_t(position) * width + (width == 2 ? alignment : 0);
    }
    void begin(std::int64_t offset) {
        open = true;
        streaming = false;
        dropped = false;
        start = offset;
        wordRun = 0;
        hasWord = false;
    }
};

// A run without the controls at its ends, and what it holds.
struct RunFinder::Measure {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t readable = 0;
    std::int64_t letters = 0;
    std::int64_t spaces = 0;
};

RunFinder::RunFinder(RecoveredText& out, RecoveryOptions options)
    : out(out),
      options(options),
      keepLimit(kDefaultKeep),
      emitter(out),
      lanes(new Lane[3]),
      buffer(kDefaultKeep + kBlock + 4 * kChunk) {
    this->options.minLength = std::max<std::size_t>(options.minLength, 1);
    lanes[0].width = 1;
    lanes[0].wordLength = std::min(kWord8, this->options.minLength);
    for (int i = 1; i < 3; ++i) {
        lanes[i].width = 2;
        lanes[i].alignment = i - 1;
        lanes[i].wordLength = std::min(kWord16, this->options.minLength);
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

Status RunFinder::process(bool last) {
    // A chunk needs the byte after it for the 16-bit unit at its last offset.
    while (filled - processed > kChunk || (last && processed < filled)) {
        processChunk(processed, last);
        processed = std::min(processed + kChunk, filled);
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
    std::size_t keepFrom = processed;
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

void RunFinder::processChunk(std::size_t at, bool last) {
    auto const& units = unitClasses();
    const std::uint8_t* p = buffer.data() + at;
    auto const available = filled - at;
    std::uint64_t byteRun = 0, byteWord = 0;
    // Bit j of these: the unit that starts at byte j, whichever lane it belongs to.
    std::uint64_t unitRun = 0, unitWord = 0;
    auto addUnit = [&](std::size_t j) {
        unsigned const unit = unsigned(p[j]) | (unsigned(p[j + 1]) << 8);
        std::uint64_t const bits = units[unit];
        unitRun |= (bits >> 7) << j;
        unitWord |= ((bits >> 6) & 1) << j;
    };
    if (!last || available > kChunk) {
        ChunkBits byteBits;
        HighByteBits highBits;
        chunkBits(p, byteBits, highBits);
        byteRun = byteBits.inRun;
        byteWord = byteBits.word;
        // Units of U+0000..U+00FF, the bulk of 16-bit text, come from vector compares;
        // the few others from the table.
        std::uint64_t const nextZero = p[kChunk] == 0 ? std::uint64_t{1} << 63 : 0;
        std::uint64_t const latin1 = (highBits.zero >> 1) | nextZero;
        unitRun = latin1 & ~highBits.zero;
        unitWord = latin1 & highBits.latin1Letter;
        std::uint64_t flagged = highBits.otherPage >> 1;
        while (flagged != 0) {
            addUnit(static_cast<std::size_t>(std::countr_zero(flagged)));
            flagged &= flagged - 1;
        }
        if (isOtherPageHighByte(p[kChunk])) {
            addUnit(kChunk - 1);
        }
    } else {
        // The file's last chunk: no unit reaches past its end.
        auto const& bytes = byteClasses();
        for (std::size_t k = 0; k < available && k < kChunk; ++k) {
            std::uint64_t const bits = bytes[p[k]];
            byteRun |= (bits >> 7) << k;
            byteWord |= ((bits >> 6) & 1) << k;
        }
        for (std::size_t k = 0; k + 1 < available && k < kChunk; ++k) {
            addUnit(k);
        }
    }
    std::uint64_t const evenRun = evenBits(unitRun), evenWord = evenBits(unitWord);
    std::uint64_t const oddRun = evenBits(unitRun >> 1), oddWord = evenBits(unitWord >> 1);
    std::int64_t const offset = bufferBase + static_cast<std::int64_t>(at);
    scanLane(lanes[0], byteRun, byteWord, offset);
    scanLane(lanes[1], evenRun, evenWord, offset);
    scanLane(lanes[2], oddRun, oddWord, offset);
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
    Measure run;
    std::size_t first = count;
    std::size_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t const bits =
            width == 1 ? bytes[p[i]] : units[unsigned(p[2 * i]) | (unsigned(p[2 * i + 1]) << 8)];
        if ((bits & kReadable) != 0) {
            first = std::min(first, i);
            last = i + 1;
            ++run.readable;
            run.letters += (bits & kLetter) != 0;
            run.spaces += (bits & kSpace) != 0;
        }
    }
    if (first == count) {
        run.start = run.end = end;
    } else {
        run.start = start + std::int64_t(first) * width;
        run.end = start + std::int64_t(last) * width;
    }
    return run;
}

bool RunFinder::looksLikeText(const Measure& run) const {
    return run.readable >= std::int64_t(options.minLength) &&
           2 * run.letters >= run.readable - run.spaces;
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

Status RunFinder::writeClosed() {
    // In file order of their text: controls at a run's start do not count.
    std::size_t kept = 0;
    for (auto run : closed) {
        auto const measured = measure(run.start, run.end, run.width);
        if (run.streaming) {
            // Its start was text; what follows to its end belongs to it, whatever it holds.
            run.end = measured.end;
        } else if (looksLikeText(measured)) {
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
    for (int i = 0; i < 3; ++i) {
        auto& lane = lanes[i];
        if (!lane.open || lane.dropped || done - lane.start <= std::int64_t(keepLimit)) {
            continue;
        }
        // The open run reaches the last unit of the last chunk.
        std::int64_t const end = done + (lane.width == 2 ? lane.alignment : 0);
        auto const measured = measure(lane.start, end, lane.width);
        if (!lane.streaming && !(lane.hasWord && looksLikeText(measured))) {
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
