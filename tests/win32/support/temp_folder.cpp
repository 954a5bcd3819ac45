/*
 * Scoped filesystem helpers for tests. TempFolder creates a uniquely named folder under the
 * temporary directory and deletes it recursively when destroyed. CurrentDirectory switches the
 * process's working directory and restores the previous one at the end of its scope.
 */
#include "temp_folder.h"

#include <windows.h>

#include <fstream>
#include <string>

namespace lumvex::testing {

TempFolder::TempFolder() {
    // Process id plus a per-process counter keeps names apart, e.g. lumvex-test-1234-1, then
    // lumvex-test-1234-2.
    static int made = 0;
    folder = std::filesystem::temp_directory_path() /
             (L"lumvex-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
              std::to_wstring(++made));
    std::filesystem::create_directories(folder);
}

TempFolder::~TempFolder() {
    // Attributes set by a test would keep the files from being removed.
    std::error_code ignored;
    // With an error code the iterator does not throw; a failure simply ends the loop.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder, ignored);
}

std::filesystem::path TempFolder::write(const std::filesystem::path& name,
                                        std::span<const std::uint8_t> bytes) const {
    // The file is created or truncated; a name with subfolders works only if they already exist.
    auto const path = folder / name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The previous directory is captured in the initializer before the switch; a failing switch throws
// and leaves the current directory unchanged.
CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    // Restore errors are swallowed so the destructor cannot throw.
    std::filesystem::current_path(previous, ignored);
}

}  // namespace lumvex::testing
