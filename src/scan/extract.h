#pragma once

#include <filesystem>

#include "scan/byte_scan.h"
#include "scan/output_document.h"

namespace lumvex {

struct ExtractResult {
    ScanEnd end = ScanEnd::Finished;
    Status status;        // why the scan failed; the document was not revealed then
    ScanSummary summary;  // where a revealed scan read and how it ended
};

// The whole scan of one file into a prepared, hidden document: one event pass,
// the clean-up of "Extract.txt", the byte scan, the file closed, one more event pass,
// the progress back to 0, and the document revealed.
//
// The file is closed on every way out. When the program ends during an event pass,
// or something fails, the document is not revealed.
ExtractResult Extract(const std::filesystem::path& dateiName, OutputDocument& document,
                      const ScanContext& context, const ScanPacing& pacing = {});

}  // namespace lumvex
