#pragma once

#include <filesystem>

#include "base/error.h"

namespace lumvex {

// The name of the file that every scan removes from the current folder first.
inline constexpr char kExtractTxt[] = "Extract.txt";

// Deletes "Extract.txt" from the current folder if it is there. It never deletes
// `input` itself (however its path is spelled), a folder, or, on Windows, a hidden
// or system file. A file that is there but cannot be deleted is an error.
Status removeExtractTxt(const std::filesystem::path& input);

}  // namespace lumvex
