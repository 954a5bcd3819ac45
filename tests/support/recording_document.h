#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output_document/output_document.h"
#include "shared/progress_sink.h"

namespace lumvex::testing {

// Keeps what the scan appends, counts the calls, and can be told to fail one.
class RecordingDocument final : public OutputDocument {
  public:
    Status append(std::u16string_view more) override {
        ++appendCalls;
        if (failAppendAt && appendCalls == *failAppendAt) {
            return Error{ErrorCode::DocumentFailed, {}, "Das Dokument nimmt keinen Text an."};
        }
        text.append(more);
        return Status::success();
    }
    Status reveal() override {
        ++revealCalls;
        return Status::success();
    }

    std::u16string text;
    std::size_t appendCalls = 0;
    std::size_t revealCalls = 0;
    std::optional<std::size_t> failAppendAt;  // 1-based number of the append that fails
};

// Remembers every position it is given.
class RecordingProgress final : public ProgressSink {
  public:
    void setProgress(std::int32_t position) override { values.push_back(position); }
    std::vector<std::int32_t> values;
};

}  // namespace lumvex::testing
