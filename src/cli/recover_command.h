#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "cli/command_line.h"
#include "cli/output_stream.h"
#include "io/event_pump.h"
#include "io/input_file.h"

namespace lumvex::cli {

struct RecoveryRun {
    bool interrupted = false;
    Status status;
    std::int64_t unmappable = 0;  // characters the ANSI code page lacks, written as "?"
    bool shrank = false;          // the file shrank while it was read
};

// `--recover`: the runs of text in `file`, one a line, encoded as the command line asks.
RecoveryRun recoverInto(ByteSource& file, OutputStream& stream, const CommandLine& line,
                        EventPump& pump);

// The German note on characters that the ANSI code page could not hold.
std::string unmappableNote(std::int64_t count);

}  // namespace lumvex::cli
