#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumvex::testing {

// Everything in the file, byte for byte; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace lumvex::testing
