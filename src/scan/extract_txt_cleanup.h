#pragma once

#include <filesystem>

#include "base/error.h"

namespace lumvex {

// The name of the file that every scan removes from the current folder first.
inline constexpr char kExtractTxt[] = "Extract.txt";

// Removes "Extract.txt" from the current folder if it is there: to the Recycle Bin or
// the desktop's trash (see `moveToTrash`), from where the user can bring it back, and
// where there is none for that folder, deleted. It never removes `input` itself (however
// its path is spelled), a folder, or, on Windows, a hidden or system file. A file that
// is there but can be neither moved nor deleted is an error.
Status removeExtractTxt(const std::filesystem::path& input);

}  // namespace lumvex
