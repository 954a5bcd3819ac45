#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumvex::bench {

// An input every benchmark in one run shares, written once and kept in the page cache.
struct BenchFile {
    std::string name;
    std::filesystem::path path;
    std::uint64_t size;
};

// Random bytes, and a concatenation of the machine's shared libraries (real binaries
// with their mix of code, tables, strings and zeros), each `size` bytes.
std::vector<BenchFile> prepareBenchFiles(const std::filesystem::path& folder, std::uint64_t size);

// The inputs of the salvage mode: those above, plus zeros and text documents (16-bit
// text in German, Polish, Greek and Russian with paragraph and cell marks, between
// tables of small numbers and stretches of 8-bit text), each `size` bytes.
std::vector<BenchFile> prepareSalvageFiles(const std::filesystem::path& folder, std::uint64_t size);

// Words and CR LF line ends with an umlaut, `size` bytes of Windows-1252: like a text file
// or the strings of a program. The same for the same size in every run.
std::string textLike(std::size_t size);

// The same bytes as `textLike(size)` written to `path` a block at a time, for inputs larger
// than the memory can hold beside the program that reads them.
void writeTextLike(const std::filesystem::path& path, std::uint64_t size);

// Reads the whole file once so that every contender starts from the page cache.
void warmPageCache(const std::filesystem::path& path);

// The shortest of `repetitions` runs of `work`, in seconds: the least disturbed one.
template <typename Work>
double bestSeconds(int repetitions, Work&& work) {
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        auto const start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

inline double gigabytesPerSecond(std::uint64_t bytes, double seconds) {
    return static_cast<double>(bytes) / seconds / 1e9;
}

}  // namespace lumvex::bench
