#pragma once

#include <filesystem>

#include "io/output_document.h"
#include "scan/byte_scan.h"

namespace lumvex {

// The whole scan of one file into a prepared, hidden document: one event pass,
// the clean-up of "Extract.txt", the byte scan, the file closed, one more event pass,
// the progress back to 0, and the document revealed.
//
// The file is closed on every way out. When the program ends during an event pass,
// or something fails, the document is not revealed.
ScanResult Extract(const std::filesystem::path& dateiName, OutputDocument& document,
                   const ScanContext& context, const ScanPacing& pacing = {});

}  // namespace lumvex
