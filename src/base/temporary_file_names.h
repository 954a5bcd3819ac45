#pragma once

namespace lumvex {

// Removes every temporary file that a SignalCleanup names at this moment. Safe to call
// from a signal handler or a console control handler.
void removeNamedTemporaryFiles() noexcept;

}  // namespace lumvex
