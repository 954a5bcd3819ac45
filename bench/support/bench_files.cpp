#include "bench_files.h"

#include <algorithm>
#include <fstream>
#include <random>

namespace lumvex::bench {
namespace {

void writeRandom(const std::filesystem::path& path, std::uint64_t size) {
    std::mt19937_64 random(20261212);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {
            word = random();
        }
        auto const bytes = std::min<std::uint64_t>(size - written, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
        written += bytes;
    }
}

void writeLibraries(const std::filesystem::path& path, std::uint64_t size) {
    std::vector<std::filesystem::path> libraries;
    for (auto const* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib", "/lib"}) {
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(folder, ignored)) {
            auto const name = entry.path().filename().string();
            if (entry.is_regular_file(ignored) && name.find(".so") != std::string::npos) {
                libraries.push_back(entry.path());
            }
        }
    }
    std::sort(libraries.begin(), libraries.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 20);
    std::uint64_t written = 0;
    while (written < size && !libraries.empty()) {
        for (auto const& library : libraries) {
            std::ifstream in(library, std::ios::binary);
            while (written < size && in) {
                in.read(buffer.data(), static_cast<std::streamsize>(
                                           std::min<std::uint64_t>(buffer.size(), size - written)));
                out.write(buffer.data(), in.gcount());
                written += static_cast<std::uint64_t>(in.gcount());
            }
            if (written >= size) {
                break;
            }
        }
    }
}

}  // namespace

std::vector<BenchFile> prepareBenchFiles(const std::filesystem::path& folder, std::uint64_t size) {
    std::filesystem::create_directories(folder);
    std::vector<BenchFile> files{
        {"random bytes", folder / ("random-" + std::to_string(size) + ".bin"), size},
        {"shared libraries", folder / ("libraries-" + std::to_string(size) + ".bin"), size},
    };
    for (auto& file : files) {
        std::error_code missing;
        if (std::filesystem::file_size(file.path, missing) != size || missing) {
            if (file.name == "random bytes") {
                writeRandom(file.path, size);
            } else {
                writeLibraries(file.path, size);
            }
        }
        file.size = std::filesystem::file_size(file.path);
        warmPageCache(file.path);
    }
    return files;
}

void warmPageCache(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

}  // namespace lumvex::bench
