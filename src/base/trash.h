#pragma once

#include <filesystem>

namespace lumvex {

// Moves a file to the trash, from where the user can bring it back: the Recycle Bin on
// Windows, elsewhere the desktop's trash as freedesktop.org describes it (the home trash
// for a file on the home folder's volume, the volume's own trash for one elsewhere,
// where the volume allows one). True once the file has left its folder: on a volume
// without a Recycle Bin Windows deletes it for good; elsewhere a file with no trash to
// go to stays where it is, and so does one that could not be moved.
bool moveToTrash(const std::filesystem::path& file);

}  // namespace lumvex
