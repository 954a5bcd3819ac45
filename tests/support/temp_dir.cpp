/*
 * TempDir creates a uniquely named folder in the system temp directory and makes it the current
 * directory for its lifetime; the destructor returns to the old directory and deletes the folder.
 */
#include "temp_dir.h"

#include <atomic>
#include <fstream>
#include <random>

namespace lumvex::testing {

TempDir::TempDir() : previous(std::filesystem::current_path()) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    // The counter keeps two folders in one process apart even if the random value repeats.
    root = std::filesystem::temp_directory_path() /
           ("lumvex-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root);
    std::filesystem::current_path(root);
}

TempDir::~TempDir() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TempDir::write(std::string_view name,
                                     const std::vector<std::uint8_t>& bytes) const {
    auto const file = root / name;
    // Opened in binary mode so the bytes are written unchanged; trunc replaces any earlier file of
    // that name.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view text) const {
    return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace lumvex::testing
