#pragma once

#include <filesystem>

namespace lumvex::cli {

// Whether both paths lead to one file (the same device and file number), through any
// spelling, symbolic link or hard link. False when either does not exist.
bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// Whether standard output is the file at `path`, as in `lumvex-extract FILE >> FILE`.
bool standardOutputIs(const std::filesystem::path& path);

// A standard descriptor that is closed at start-up is taken by a placeholder that
// refuses every write, so that no file opened later lands on it by accident.
void holdClosedStandardDescriptors();

}  // namespace lumvex::cli
