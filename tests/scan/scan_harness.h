#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recording_document.h"
#include "scan/extract.h"
#include "scan/extract_options.h"

namespace lumvex::testing {

// What the window could see during one event pass.
struct PumpSnapshot {
    std::size_t textLength;
    std::optional<std::int32_t> shownProgress;
};

// Runs `Extract` into a recording document with switches that only the event pass
// changes, and notes what is visible at every pass.
struct ScanHarness {
    FixedOptions options;
    RecordingDocument document;
    ScanPacing pacing;
    // Called inside every event pass with its 0-based number; may flip options.
    std::function<PumpResult(std::size_t pass, FixedOptions& options)> onPump;

    std::vector<std::int32_t> progressValues;
    std::vector<PumpSnapshot> passes;

    ScanResult run(const std::filesystem::path& file) {
        Progress progress{*this};
        Pump pump{*this};
        return Extract(file, document, ScanContext{options, progress, pump}, pacing);
    }

    // One event pass after every handled byte, as the original design does.
    static ScanPacing everyByte() {
        ScanPacing pacing;
        pacing.pumpInterval = std::chrono::nanoseconds{0};
        pacing.sliceBytes = 1;
        return pacing;
    }

  private:
    struct Progress final : ProgressSink {
        ScanHarness& owner;
        explicit Progress(ScanHarness& h) : owner(h) {}
        void setProgress(std::int32_t value) override { owner.progressValues.push_back(value); }
    };
    struct Pump final : EventPump {
        ScanHarness& owner;
        explicit Pump(ScanHarness& h) : owner(h) {}
        PumpResult processEvents() override {
            std::optional<std::int32_t> shown;
            if (!owner.progressValues.empty()) {
                shown = owner.progressValues.back();
            }
            owner.passes.push_back({owner.document.text.size(), shown});
            return owner.onPump ? owner.onPump(owner.passes.size() - 1, owner.options)
                                : PumpResult::Continue;
        }
    };
};

}  // namespace lumvex::testing
