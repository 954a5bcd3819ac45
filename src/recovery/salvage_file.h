#pragma once

#include <filesystem>

#include "io/event_pump.h"
#include "io/output_document.h"
#include "io/progress_sink.h"
#include "io/scan_result.h"

namespace lumvex::recovery {

// The salvage mode's counterpart of `Extract`, for a window: the whole file through
// `recoverText` into a prepared, hidden document, with the window's progress bar and an
// event pass after each block; then the bar back to 0, the document revealed and a note on
// what was salvaged. The file is closed on every way out. When the program ends during an
// event pass, or something fails, the document is not revealed.
ScanResult salvageFile(const std::filesystem::path& path, OutputDocument& document,
                       ProgressSink& progress, EventPump& pump);

// The note of a salvage that read `length` bytes and kept `kept` characters, in German.
std::string describeSalvage(std::int64_t length, std::int64_t kept);

}  // namespace lumvex::recovery
