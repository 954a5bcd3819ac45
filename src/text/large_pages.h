#pragma once

#include <cstddef>

namespace lumvex {

// Asks the system to back `bytes` at `start` with large pages where it can. A scan writes
// megabytes of text into fresh memory front to back; the kernel faults each 4 KiB page
// in alone, and on a virtual machine a fault costs microseconds, so a gigabyte took
// seconds of faults. A 2 MiB page needs one fault where small pages need 512. Only a
// hint, and only worth it for memory that never moves: moving large pages is slow.
void adviseLargePages(const void* start, std::size_t bytes) noexcept;

}  // namespace lumvex
