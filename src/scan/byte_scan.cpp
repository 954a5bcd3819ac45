/*
 * Copies a file's bytes, from a chosen start position on, to a text output, stopping at the file's
 * end or, when asked, at the first NUL, and lets the window handle events between slices of work.
 * `scanBytes` builds a `Scan`, which holds all state for one call; `run` reads blocks into one
 * buffer, cuts them into slices sized by the pacing and hands each slice to the output. Options
 * are read at the start and after each event pass. Positions are 1-based; file offsets are
 * 0-based.
 */
#include "scan/byte_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "io/progress.h"

namespace lumvex {
namespace {

constexpr std::int64_t kHeaderBytes = 1536;

// The part of `piece` up to the first NUL byte, leaving out the scan's very first
// byte, which is never tested. Sets `stopped` when a NUL cut the piece short.
std::span<const std::uint8_t> cutAtNul(std::span<const std::uint8_t> piece, bool firstOfScan,
                                       bool& stopped) {
    // Skipping index 0 on the scan's first piece means a NUL there is kept and never stops the
    // scan.
    std::size_t const from = firstOfScan ? 1 : 0;
    // A piece holding only that untested byte, or an empty one, is returned whole.
    if (piece.size() <= from) {
        return piece;
    }
    auto const* nul =
        static_cast<const std::uint8_t*>(std::memchr(piece.data() + from, 0, piece.size() - from));
    if (nul == nullptr) {
        return piece;
    }
    stopped = true;
    // The NUL itself is left out: "ab\0c" gives "ab".
    return piece.first(static_cast<std::size_t>(nul - piece.data()));
}

class Scan {
  public:
    Scan(ByteSource& file, TextOutput& output, const ScanContext& context, const ScanPacing& pacing)
        : file(file),
          output(output),
          context(context),
          pacing(pacing),
          progress(context.progress) {}

    ScanOutcome run() {
        length = file.length();
        // With the header removed, the first kept byte is at position 1537, which is offset 1536.
        start = context.options.removeHeader() ? kHeaderBytes + 1 : 1;
        if (start > 1) {
            if (auto status = file.seek(start - 1); !status) {
                return {ScanEnd::Finished, status, {}};
            }
        }
        // A file shorter than the header gives a negative count here, so the hint is clamped to 0.
        output.expect(std::max<std::int64_t>(length - start + 1, 0));
        readOptions();
        // A slice of 0 would take nothing from the block, so the inner loop would never advance.
        sliceLeft = std::max<std::size_t>(pacing.sliceBytes, 1);
        lastPass = Clock::now();

        auto const bufferSize = std::max<std::size_t>(pacing.readBytes, 1);
        auto const buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
        bool stopped = false;
        while (!stopped) {
            std::size_t count = 0;
            if (auto status = file.read({buffer.get(), bufferSize}, count); !status) {
                return {ScanEnd::Finished, status, {}};
            }
            if (count == 0) {
                break;
            }
            auto block = std::span<const std::uint8_t>(buffer.get(), count);
            while (!block.empty() && !stopped) {
                auto const size = std::min(block.size(), sliceLeft);
                auto piece = block.first(size);
                if (removeFooter) {
                    // `handled == 0` marks the scan's very first piece. It stays true on a later
                    // piece only while nothing has been handled.
                    piece = cutAtNul(piece, handled == 0, stopped);
                }
                if (auto status = output.take(piece, readableOnly); !status) {
                    return {ScanEnd::Finished, status, {}};
                }
                handled += static_cast<std::int64_t>(piece.size());
                if (stopped) {
                    // The NUL sits just after the handled bytes. For example, start 1 and "ab\0"
                    // give handled 2 and a NUL at 3.
                    nulPosition = start + handled;
                }
                // This advances by `size`, not the cut length. After a cut, `stopped` ends both
                // loops, so the bytes after the NUL are dropped.
                block = block.subspan(size);
                sliceLeft -= size;
                // The clock is read only at slice bounds, so an event pass never splits a slice.
                if (sliceLeft == 0 && !stopped) {
                    sliceLeft = std::max<std::size_t>(pacing.sliceBytes, 1);
                    if (Clock::now() - lastPass >= pacing.pumpInterval) {
                        if (auto outcome = passEvents();
                            outcome.end != ScanEnd::Finished || !outcome.status) {
                            // This covers both a program ending and a failed flush; either way the
                            // scan stops without its end flush.
                            return outcome;
                        }
                    }
                }
            }
        }
        if (auto status = output.flush(); !status) {
            return {ScanEnd::Finished, status, {}};
        }
        showProgress();
        ScanOutcome outcome;
        outcome.summary = {length, start, handled, nulPosition, 0};
        // This is checked only when the scan reached the end of the reads. The offset passed is
        // where reading ended.
        outcome.shrank = !stopped && file.shrankTo(start - 1 + handled);
        return outcome;
    }

  private:
    using Clock = std::chrono::steady_clock;

    void readOptions() {
        readableOnly = context.options.readableOnly();
        removeFooter = context.options.removeFooter();
    }

    void showProgress() {
        // Before any byte is handled there is no last position to report.
        if (handled > 0) {
            progress.setProgress(progressAt(length, start + handled - 1));
        }
    }

    // Everything up to the last handled byte is out and on the bar before the window
    // runs its handlers; options the user changed there apply from the next byte on.
    ScanOutcome passEvents() {
        if (auto status = output.flush(); !status) {
            return {ScanEnd::Finished, status, {}};
        }
        showProgress();
        if (context.pump.processEvents() == PumpResult::ProgramEnding) {
            return {ScanEnd::ProgramEnding, Status::success(), {}};
        }
        readOptions();
        lastPass = Clock::now();
        return {};
    }

    ByteSource& file;
    TextOutput& output;
    const ScanContext& context;
    const ScanPacing& pacing;
    ChangedProgressOnly progress;

    std::int64_t length = 0;
    std::int64_t start = 1;
    std::int64_t handled = 0;  // bytes handled so far; the last one sits at start + handled - 1
    std::int64_t nulPosition = 0;
    std::size_t sliceLeft = 0;
    Clock::time_point lastPass;
    bool readableOnly = true;
    bool removeFooter = true;
};

}  // namespace

ScanOutcome scanBytes(ByteSource& file, TextOutput& output, const ScanContext& context,
                      const ScanPacing& pacing) {
    return Scan(file, output, context, pacing).run();
}

}  // namespace lumvex
