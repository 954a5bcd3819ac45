#pragma once

#include <cstdint>

#include "base/error.h"

namespace lumvex {

// How the reading of a file into a document ended, by the byte scan or the salvage mode.
enum class ScanEnd {
    Finished,       // end of file or the NUL stop
    ProgramEnding,  // an event pass reported that the program is ending
};

// Where a finished scan read, so that a short or empty result can be explained.
struct ScanSummary {
    std::int64_t length = 0;       // the file's length when it was opened
    std::int64_t start = 1;        // 1-based position of the first byte to handle
    std::int64_t handled = 0;      // bytes handled: positions start .. start + handled - 1
    std::int64_t nulPosition = 0;  // the NUL byte that ended the scan; 0 when it ran to the end
    std::int64_t kept = 0;         // characters that passed the filter, where counted

    bool stoppedAtNul() const { return nulPosition != 0; }
};

struct ScanResult {
    ScanEnd end = ScanEnd::Finished;
    Status status;        // why the scan failed; the document was not revealed then
    ScanSummary summary;  // where a revealed reading read and how it ended
};

}  // namespace lumvex
