#pragma once

#include <atomic>
#include <cstddef>

#include "base/atomic_file.h"
#include "base/error.h"
#include "formats/text_encoding.h"
#include "text/text_snapshot.h"

namespace lumvex {

// What a save on another thread shares with the thread that started it.
struct SaveControl {
    std::atomic<std::size_t> unitsDone{0};  // how much of the snapshot is written
    std::atomic<bool> cancelled{false};     // set to stop at the next block
};

struct WrittenSnapshot {
    Status status;
    bool cancelled = false;
};

// How many characters of the snapshot `format` cannot hold: the save asks before it
// writes them as a replacement character.
std::size_t countUnsavable(const TextSnapshot& text, SaveFormat format);

// Writes the snapshot in `format` to `file`, which is open, in blocks of a few megabytes:
// large writes, and a cancel or a progress report is never more than a block away. Does
// not commit; a caller that drops the file after a failure or a cancel keeps what stood
// there before.
WrittenSnapshot writeSnapshot(const TextSnapshot& text, SaveFormat format, AtomicFile& file,
                              SaveControl& control);

}  // namespace lumvex
