#pragma once

#include <chrono>
#include <cstddef>

namespace lumvex::bench {

// Milliseconds that one thread takes to write `bytes` of memory fresh from the system,
// backed by large pages where it can, as the document's text is. The peer of an open:
// on a virtual machine that gives idle memory back to its host, this first touch costs
// the host's faults and can be most of a large open, whatever the program does.
double firstTouchMs(std::size_t bytes);

// What the system says it can still give without swapping (MemAvailable), in bytes; 0 when
// it does not say.
std::size_t availableMemoryBytes();

// Long enough for the system to give freed memory back to the host, so that the next
// touch is as cold as a user's open after a pause.
inline constexpr std::chrono::seconds kColdPause{3};

}  // namespace lumvex::bench
