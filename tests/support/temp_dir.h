#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex::testing {

// A fresh folder that is also the current directory while the object lives, since
// the scan's clean-up works in the current directory.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }

    // Writes a file below the folder and returns its full path.
    std::filesystem::path write(std::string_view name,
                                const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path write(std::string_view name, std::string_view text) const;

  private:
    std::filesystem::path root;
    std::filesystem::path previous;
};

}  // namespace lumvex::testing
