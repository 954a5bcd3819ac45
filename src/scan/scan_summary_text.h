#pragma once

#include <string>

#include "base/german_number.h"
#include "io/scan_result.h"

namespace lumvex {

// A NUL stop this close after the first byte read means "Footer entfernen" cut the
// reading short before any text came: files that keep their text further in, or as
// 16-bit characters, look empty then.
inline constexpr std::int64_t kEarlyNulBytes = 16;

bool nulStopCameEarly(const ScanSummary& summary);

// The NUL stop came within the first tenth of the file: most of it was never read.
bool nulStopInFirstTenth(const ScanSummary& summary);

// Whether reading the file again in the salvage mode may find what the scan did not: it
// kept nothing of a file that is not empty, or a NUL ended it near its start.
bool salvageMayHelp(const ScanSummary& summary);

// How the scan ended, in German, for the document window's status bar: which bytes were
// read, how many characters were kept, and whether the file's end or a NUL byte ended it.
std::string describeScanEnd(const ScanSummary& summary);

// The command line tool's note when its output is empty or the NUL stop came before a
// tenth of the file; empty when no note is due. `wroteNothing`: the output is empty.
std::string scanEndHint(const ScanSummary& summary, bool wroteNothing);

}  // namespace lumvex
