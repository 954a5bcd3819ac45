#pragma once

#include <cstddef>

#include "base/atomic_file.h"
#include "base/error.h"
#include "base/task_control.h"
#include "formats/text_encoding.h"
#include "text/text_snapshot.h"

namespace lumvex {

struct WrittenSnapshot {
    Status status;
    bool cancelled = false;
};

// How many characters of the snapshot `format` cannot hold: the save asks before it
// writes them as a replacement character.
std::size_t countUnsavable(const TextSnapshot& text, SaveFormat format);

// Writes the snapshot in `format` to `file`, which is open, in blocks of a few megabytes:
// large writes, and a stop request or a progress report is never more than a block away.
// `control` counts the units of the snapshot written. Does not commit; a caller that drops
// the file after a failure or a stop keeps what stood there before.
WrittenSnapshot writeSnapshot(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                              TaskControl& control);

}  // namespace lumvex
