#pragma once

namespace lumvex {

// Removes every temporary file that a SignalCleanup names at this moment. Safe to call
// from a signal handler or a console control handler.
void removeNamedTemporaryFiles() noexcept;

// Whether the output of the run has replaced its target (see `SignalCleanup::Role`). Safe
// to call from a signal handler.
bool runOutputInPlace() noexcept;

}  // namespace lumvex
