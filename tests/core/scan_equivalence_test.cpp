// The fast scan against the literal byte-by-byte design on random files, with options
// switched inside event passes at random points.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "extraction/byte_scan.h"
#include "extraction/document_output.h"
#include "literal_scan.h"
#include "memory_source.h"
#include "recording_document.h"

namespace lumvex::testing {
namespace {

// A scheduled switch of options at a given handled-byte count, and whether that pass also reports
// that the program is ending.
struct Change {
    FixedOptions options;
    bool endProgram = false;
};

// What one implementation showed: text length and bar at each event pass, keyed by
// the number of bytes handled before that pass.
struct Trace {
    // Each value is the text length and the last progress value at that pass, with -1 if the bar
    // was never set.
    std::map<std::int64_t, std::pair<std::size_t, std::int32_t>> passes;
    std::vector<std::int32_t> progress;
    RecordingDocument document;
    ScanEnd end = ScanEnd::Finished;
};

// Keeps every value the bar is given, not only the last, so the test can also find a value set
// twice in a row.
struct LastValue final : ProgressSink {
    std::vector<std::int32_t>& values;
    explicit LastValue(std::vector<std::int32_t>& v) : values(v) {}
    void setProgress(std::int32_t value) override { values.push_back(value); }
};

// Records the pass and applies the change scheduled for this many handled bytes.
struct SchedulePump final : EventPump {
    Trace& trace;
    FixedOptions& options;
    const std::map<std::int64_t, Change>& schedule;
    // The fast scan uses the slice and the literal scan uses 1, so the literal trace has a pass at
    // every byte count and can be looked up at each of the fast scan's keys.
    std::int64_t step;  // bytes handled between two passes
    std::int64_t handled = 0;

    SchedulePump(Trace& t, FixedOptions& o, const std::map<std::int64_t, Change>& s,
                 std::int64_t st)
        : trace(t), options(o), schedule(s), step(st) {}

    PumpResult processEvents() override {
        // The key is the number of passes times step, counted here rather than taken from the
        // scan.
        handled += step;
        trace.passes[handled] = {trace.document.text.size(),
                                 trace.progress.empty() ? -1 : trace.progress.back()};
        // The pass is recorded before the change is applied, so both traces show the state under
        // the old options.
        if (auto change = schedule.find(handled); change != schedule.end()) {
            // This writes through the reference to the options object that was handed to the scan.
            options = change->second.options;
            if (change->second.endProgram) {
                return PumpResult::ProgramEnding;
            }
        }
        return PumpResult::Continue;
    }
};

std::vector<std::uint8_t> randomFile(std::mt19937& random) {
    static constexpr std::size_t kSizes[] = {0, 1, 2, 1535, 1536, 1537, 1538, 1600};
    // Half of the files take one of the listed edge sizes, and the rest take any size below 5000.
    std::size_t size = random() % 2 ? kSizes[random() % std::size(kSizes)] : random() % 5000;
    // From NUL-rich to NUL-free, and from control-heavy to text-like.
    std::uint32_t const nulPerMille = std::array<std::uint32_t, 4>{0, 1, 30, 300}[random() % 4];
    bool const controls = random() % 2;
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) {
        if (random() % 1000 < nulPerMille) {
            byte = 0;
        } else if (controls) {
            // The control-heavy files use only bytes 1 to 40, apart from the NULs.
            byte = static_cast<std::uint8_t>(1 + random() % 40);
        } else {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    return bytes;
}

FixedOptions randomOptions(std::mt19937& random) {
    // A braced list evaluates its elements left to right, so each seed always yields the same
    // three options.
    return {random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
}

TEST(ScanEquivalence, FastScanMatchesLiteralDesignAtEveryEventPass) {
    for (std::uint32_t seed = 0; seed < 1500; ++seed) {
        std::mt19937 random(seed);
        auto const file = randomFile(random);
        auto const initial = randomOptions(random);
        std::int64_t const slice = 1 + random() % 300;
        std::size_t const readBytes = 1 + random() % 2000;
        std::size_t const batchUnits = 1 + random() % 700;
        std::map<std::int64_t, Change> schedule;
        // There are up to seven changes. Each lands on a multiple of slice, so it falls on a pass
        // of the fast scan: with 1000 bytes and a slice of 300, a change can land at 300, 600, 900
        // or 1200. A repeated position overwrites the earlier change.
        for (int i = 0, changes = random() % 8; i < changes; ++i) {
            auto const at =
                slice * static_cast<std::int64_t>(1 + random() % (file.size() / slice + 1));
            schedule[at] = {randomOptions(random), random() % 20 == 0};
        }
        // Either set of kernels is picked at random, so each one is held to the literal scan.
        auto const& kernels = random() % 2 ? portableKernels() : bestKernels();

        Trace fast;
        {
            FixedOptions options = initial;
            LastValue progress(fast.progress);
            SchedulePump pump(fast, options, schedule, slice);
            MemorySource source(file, readBytes);
            DocumentOutput output(fast.document, windows1252Table(), kernels, batchUnits);
            // With a zero time budget, each pass of the fast scan comes after slice bytes and does
            // not depend on the clock.
            ScanPacing const pacing{std::chrono::nanoseconds{0}, static_cast<std::size_t>(slice),
                                    readBytes};
            auto const outcome = scanBytes(source, output, {options, progress, pump}, pacing);
            ASSERT_TRUE(outcome.status.ok());
            fast.end = outcome.end;
        }
        Trace literal;
        {
            FixedOptions options = initial;
            LastValue progress(literal.progress);
            SchedulePump pump(literal, options, schedule, 1);
            MemoryBytes bytes(file);
            literal.end =
                literalScan(bytes, literal.document, {options, progress, pump}, windows1252Table());
        }

        SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(file.size()) +
                     ", slice " + std::to_string(slice) + ", kernels " + kernels.name);
        ASSERT_EQ(fast.document.text, literal.document.text);
        ASSERT_EQ(fast.end, literal.end);
        ASSERT_EQ(fast.progress.empty(), literal.progress.empty());
        if (!literal.progress.empty()) {
            ASSERT_EQ(fast.progress.back(), literal.progress.back());
        }
        // Only the fast scan's passes are looked up, because the literal scan has a pass at every
        // byte count in between as well.
        for (auto const& [handled, seen] : fast.passes) {
            auto const match = literal.passes.find(handled);
            ASSERT_NE(match, literal.passes.end()) << "no literal pass after " << handled;
            ASSERT_EQ(seen, match->second) << "pass after " << handled << " bytes";
        }
        // Consecutive progress values must differ, so the fast scan never repeats a bar update.
        for (std::size_t i = 1; i < fast.progress.size(); ++i) {
            ASSERT_NE(fast.progress[i], fast.progress[i - 1]) << "bar set twice to one value";
        }
    }
}

}  // namespace
}  // namespace lumvex::testing
