/*
 * Runs one ComparisonCase through the fast scan and through the literal scan and returns the first
 * way they differ, or an empty string. Each run fills its own Trace through a LastValue sink and a
 * SchedulePump. The pump records the text length and bar value at every event pass, keyed by bytes
 * handled, and applies the scheduled option changes at those same counts. Checks run in order:
 * text, how the scan ended, the last bar value, the fast scan's passes, then repeated bar values.
 */
#include "scan_comparison.h"

#include <sstream>

#include "literal_scan.h"
#include "memory_source.h"
#include "recording_document.h"
#include "scan/byte_scan.h"
#include "scan/document_writer.h"

namespace lumvex::testing {
namespace {

// What one implementation showed: text length and bar at each event pass, keyed by
// the number of bytes handled before that pass.
struct Trace {
    // Each value is the text size and the latest bar value at that pass, with -1 when the bar was
    // not yet set.
    std::map<std::int64_t, std::pair<std::size_t, std::int32_t>> passes;
    std::vector<std::int32_t> progress;
    RecordingDocument document;
    ScanEnd end = ScanEnd::Finished;
};

struct LastValue final : ProgressSink {
    std::vector<std::int32_t>& values;
    explicit LastValue(std::vector<std::int32_t>& v) : values(v) {}
    void setProgress(std::int32_t value) override { values.push_back(value); }
};

// Records the pass and applies the change scheduled for this many handled bytes.
struct SchedulePump final : EventPump {
    Trace& trace;
    FixedOptions& options;
    const std::map<std::int64_t, ComparisonCase::Change>& schedule;
    std::int64_t step;  // bytes handled between two passes
    std::int64_t handled = 0;

    SchedulePump(Trace& t, FixedOptions& o, const std::map<std::int64_t, ComparisonCase::Change>& s,
                 std::int64_t st)
        : trace(t), options(o), schedule(s), step(st) {}

    PumpResult processEvents() override {
        // The fast pump steps by the slice and the literal pump by 1. With slice 4, the fast keys
        // are 4, 8, 12, and the literal run has a key for every count up to its end.
        handled += step;
        trace.passes[handled] = {trace.document.text.size(),
                                 trace.progress.empty() ? -1 : trace.progress.back()};
        if (auto change = schedule.find(handled); change != schedule.end()) {
            // `options` refers to the FixedOptions the scan was given, so the scan sees the change
            // from this pass on.
            options = change->second.options;
            if (change->second.endProgram) {
                return PumpResult::ProgramEnding;
            }
        }
        return PumpResult::Continue;
    }
};

}  // namespace

std::string compareWithLiteral(const ComparisonCase& run) {
    Trace fast;
    fast.document.offersRoom = run.inPlace;
    fast.document.offersBytes = run.inBytes;
    {
        FixedOptions options = run.initial;
        LastValue progress(fast.progress);
        SchedulePump pump(fast, options, run.schedule, run.slice);
        MemorySource source(run.file, run.readBytes);
        DocumentWriter output(fast.document, windows1252Table(), *run.kernels, run.batchUnits);
        // Zero time between passes, so only the byte slice sets when the fast scan pumps events.
        ScanPacing const pacing{std::chrono::nanoseconds{0}, static_cast<std::size_t>(run.slice),
                                run.readBytes};
        auto const outcome = scanBytes(source, output, {options, progress, pump}, pacing);
        // On failure this returns at once, and the literal scan is not run.
        if (!outcome.status) {
            return "fast scan failed: " + outcome.status.error().message();
        }
        fast.end = outcome.end;
    }
    Trace literal;
    {
        FixedOptions options = run.initial;
        LastValue progress(literal.progress);
        SchedulePump pump(literal, options, run.schedule, 1);
        MemoryBytes bytes(run.file);
        literal.end =
            literalScan(bytes, literal.document, {options, progress, pump}, windows1252Table());
    }

    std::ostringstream difference;
    if (fast.document.text != literal.document.text) {
        difference << "text differs: " << fast.document.text.size() << " against "
                   << literal.document.text.size() << " characters";
    } else if (fast.end != literal.end) {
        difference << "the scans end differently";
    } else if (fast.progress.empty() != literal.progress.empty() ||
               (!fast.progress.empty() && fast.progress.back() != literal.progress.back())) {
        difference << "the bar ends differently";
    } else {
        // Only the fast scan's passes are looked up. Literal passes at counts the fast scan
        // skipped are not checked.
        for (auto const& [handled, seen] : fast.passes) {
            auto const match = literal.passes.find(handled);
            if (match == literal.passes.end()) {
                difference << "no literal event pass after " << handled << " bytes";
                break;
            }
            if (seen != match->second) {
                difference << "event pass after " << handled << " bytes shows " << seen.first
                           << " characters and " << seen.second << " on the bar, not "
                           << match->second.first << " and " << match->second.second;
                break;
            }
        }
        // This runs only on the fast run's values and stops at the first repeat. Two equal
        // neighbours mean the bar was set again to the same value.
        for (std::size_t i = 1; i < fast.progress.size() && difference.str().empty(); ++i) {
            if (fast.progress[i] == fast.progress[i - 1]) {
                difference << "the bar was set twice to " << fast.progress[i];
            }
        }
    }
    return difference.str();
}

}  // namespace lumvex::testing
