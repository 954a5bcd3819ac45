#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "io/event_pump.h"
#include "io/input_file.h"
#include "io/progress_sink.h"
#include "io/scan_result.h"
#include "scan/extract_options.h"

namespace lumvex {

// Where handled bytes go: filtered, converted and passed on by the receiver.
class TextOutput {
  public:
    virtual ~TextOutput() = default;

    // Takes the next handled bytes in file order; `readableOnly` is the filter's state
    // for all of them.
    virtual Status take(std::span<const std::uint8_t> bytes, bool readableOnly) = 0;

    // Before the first byte: about how many bytes the scan will hand over at most, so the
    // receiver can set storage aside. The file may still grow; this is a hint only.
    virtual void expect(std::int64_t /*bytes*/) {}

    // Passes on everything taken so far. Called before every event pass and at the end,
    // so whoever looks during an event pass sees all text up to the last handled byte.
    virtual Status flush() = 0;
};

// What the scan talks to besides the file and the output.
struct ScanContext {
    const ExtractOptions& options;
    ProgressSink& progress;
    EventPump& pump;
};

// How often the scan hands control to the window. The observable result does not
// depend on these; only how smooth the window stays does.
struct ScanPacing {
    // Time of work between two event passes.
    std::chrono::nanoseconds pumpInterval = std::chrono::milliseconds(12);
    // Bytes handled between two looks at the clock; event passes fall on these bounds.
    std::size_t sliceBytes = 64 * 1024;
    // Size of one read from the file.
    std::size_t readBytes = 256 * 1024;
};

struct ScanOutcome {
    ScanEnd end = ScanEnd::Finished;
    Status status;  // a failed read or output; `end` means nothing then
    ScanSummary summary;
    // The file ended before the length it had when the scan began: it shrank while it
    // was read, and the text is shorter than the file was.
    bool shrank = false;
};

// Positions 1537 (or 1) to the end or the first NUL after the first read: reads the
// file in blocks, hands handled bytes to `output`, and between slices of work sets the
// progress of the last handled byte and processes window events. The options are read
// anew after every event pass, where alone they can change.
ScanOutcome scanBytes(ByteSource& file, TextOutput& output, const ScanContext& context,
                      const ScanPacing& pacing = {});

}  // namespace lumvex
