#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernels/text_kernels.h"
#include "scan/extract_options.h"

namespace lumvex::testing {

// One run of the fast scan beside the literal design: the file, the switches at the
// start, how the fast scan is paced, and option changes made inside event passes.
struct ComparisonCase {
    struct Change {
        FixedOptions options;
        bool endProgram = false;
    };

    std::vector<std::uint8_t> file;
    FixedOptions initial;
    std::int64_t slice = 1;  // bytes between two event passes of the fast scan
    std::size_t readBytes = 1;
    std::size_t batchUnits = 1;
    const TextKernels* kernels = &portableKernels();
    bool inPlace = false;  // the document offers room to write into
    bool inBytes = false;  // the document offers room for the kept bytes themselves
    // Keyed by the number of bytes handled before the event pass that makes the change;
    // only multiples of `slice` are met by both scans.
    std::map<std::int64_t, Change> schedule;
};

// Empty when both scans leave the same text, end the same way, and show the same text
// length and bar at every event pass of the fast scan; otherwise the first difference.
std::string compareWithLiteral(const ComparisonCase& run);

}  // namespace lumvex::testing
