#pragma once

#include <filesystem>
#include <optional>

namespace lumvex {

// What `Lumvex.exe [FILE]` asks for, as Explorer starts it for a file dropped on it or
// opened with it (nothing is registered for that: the user picks the program).
struct StartArguments {
    std::optional<std::filesystem::path> file;  // to open at start-up as if chosen in the dialog
    bool tooMany = false;  // more than one file: refused, the open command takes one
};

// `commandLine` is the whole command line, the program's own name first, as
// GetCommandLineW gives it; split by the platform's rules for quotes.
StartArguments readStartArguments(const wchar_t* commandLine);

}  // namespace lumvex
