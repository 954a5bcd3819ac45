#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "kernels/salvage_kernels.h"
#include "recovery/recovered_text.h"
#include "recovery/text_emitter.h"

namespace lumvex::recovery {

struct RecoveryOptions {
    // Readable characters a run needs at least.
    std::size_t minLength = 4;
};

// Finds runs of readable text in a stream of bytes fed in pieces of any size: 8-bit
// Windows-1252 runs and 16-bit little-endian runs at even and at odd offsets. Each run
// that looks like text goes out as a line of its own, in file order.
//
// A run looks like text when it has `minLength` readable characters, holds a word
// (four lowercase letters in a row in 8-bit text, three letters in 16-bit text, fewer
// when `minLength` is smaller) and letters make up at least half of its visible
// characters, or it is a table of figures (`looksLikeNumberTable`). That keeps out the
// tables, sector numbers and random bytes of binary files. A run that is a name the file
// format keeps for itself (`isFormatRecord`: directory entries, style and font names) is
// left out too.
//
// Memory stays fixed: a run that grows beyond what the finder keeps (64 KiB, or twice
// `minLength` bytes where that is more, so that a run can reach `minLength` 16-bit
// characters before it is judged) is written as far as it goes (or dropped, when it does
// not look like text by then) and continued on the same line.
class RunFinder {
  public:
    explicit RunFinder(RecoveredText& out, RecoveryOptions options = {});
    ~RunFinder();
    RunFinder(const RunFinder&) = delete;
    RunFinder& operator=(const RunFinder&) = delete;

    Status feed(std::span<const std::uint8_t> bytes);
    // The same without a copy: the caller reads into `room()` and hands over how many
    // bytes it put there.
    std::span<std::uint8_t> room() { return {buffer.data() + filled, buffer.size() - filled}; }
    Status commit(std::size_t count);
    // The end of the input: closes the open runs and passes on what is left.
    Status finish();
    // The same at the end of a part of the input (bytes that something else reads come
    // next): no run goes on into the bytes fed after it.
    Status endPart();

    // Bytes a long run may span before it is written out in part; small in tests.
    void setKeptBytesForTesting(std::size_t bytes) { keepLimit = bytes; }
    // Every chunk classified in full, every run counted to its end, and by the plain
    // kernels: the plain way, to compare with.
    void setPlainForTesting() {
        skipping = false;
        kernels = &plainSalvageKernels();
        countInFull = true;
    }

  private:
    struct Lane;
    struct Closed {
        std::int64_t start;
        std::int64_t end;
        int width;
        bool streaming;  // the run's start is written already
    };
    struct Measure;

    // Returns how many bytes it took: one chunk, or more of 16-bit text.
    std::size_t processChunk(std::size_t at, bool last);
    unsigned lanesWithoutWord(std::size_t at);
    std::size_t textAhead(std::size_t at, int active);
    void followAgain(Lane& lane, std::int64_t chunkOffset);
    bool inRunAt(const Lane& lane, std::int64_t offset) const;
    void scanLane(Lane& lane, std::uint64_t inRun, std::uint64_t wordLetters,
                  std::int64_t chunkOffset);
    void close(Lane& lane, std::int64_t end);
    Measure measure(std::int64_t start, std::int64_t end, int width) const;
    bool looksLikeText(const Measure& run, int width) const;
    bool formatRecord(std::int64_t start, std::int64_t end, int width) const;
    Status writeClosed();
    Status emit(std::int64_t start, std::int64_t end, int width);
    Status keepWithinLimit();
    Status process(bool last);
    void resetLanes();

    RecoveryOptions options;
    std::size_t keepLimit;
    TextEmitter emitter;
    std::unique_ptr<Lane[]> lanes;  // 8-bit, 16-bit even, 16-bit odd
    std::vector<std::uint8_t> buffer;
    std::size_t filled = 0;         // bytes in `buffer`
    std::size_t processed = 0;      // bytes of `buffer` whose chunks are done
    std::int64_t bufferBase = 0;    // file offset of buffer[0]; always even
    std::vector<Closed> closed;     // runs closed in the current chunk, to be written
    std::int64_t checkedUpTo = 0;   // where `keepWithinLimit` last looked
    std::int64_t partStart = 0;     // offset of the first byte after the last `endPart`
    bool skipping = true;           // chunks without a word are passed over
    const SalvageKernels* kernels;  // the fastest set, or the plain one to compare with
    bool countInFull = false;       // a 16-bit run is counted to its end, verdict or not
    // Which bytes may be part of a word, for the chunk at `maybeAt` (file offset):
    // lowercase letters (8-bit) and units that may be letters (16-bit, by first byte).
    std::int64_t maybeAt = -1;
    std::uint64_t maybeByte = 0;
    std::uint64_t maybeUnit = 0;
};

}  // namespace lumvex::recovery
