#pragma once

#include "base/error.h"
#include "io/event_pump.h"
#include "io/input_file.h"
#include "recovery/recovered_text.h"
#include "recovery/run_finder.h"

namespace lumvex::recovery {

struct RecoveryOutcome {
    bool interrupted = false;  // an event pass reported that the program is ending
    Status status;             // a failed read or write
    bool shrank = false;       // the file ended before its length: it shrank meanwhile
};

// Salvages the text of a damaged or unknown file: the whole file through the run
// finder, in blocks, with an event pass after each so the caller can stop it.
RecoveryOutcome recoverText(ByteSource& file, RecoveredText& out, EventPump& pump,
                            const RecoveryOptions& options = {});

}  // namespace lumvex::recovery
