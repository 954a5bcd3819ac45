#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumvex::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    // Writes a file into the folder and returns its full path.
    std::filesystem::path write(const std::filesystem::path& name,
                                std::span<const std::uint8_t> bytes) const;

  private:
    std::filesystem::path folder;
};

// Makes `folder` the current directory until the end of the scope.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::filesystem::path& folder);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    std::filesystem::path previous;
};

}  // namespace lumvex::testing
