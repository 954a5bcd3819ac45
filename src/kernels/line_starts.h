#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumvex {

// Pushes, for each line end in `in` (LF, or CR not followed by LF), the position after
// it, counted from `base`. `in` is the end of the text: a CR at its very end ends a line.
using LineStartFinder = void (*)(const char16_t* in, std::size_t count, std::size_t base,
                                 std::vector<std::size_t>& starts);

struct LineStartScan {
    const char* name;
    LineStartFinder find;
};

// Every variant this processor runs, the plain one first and the fastest last.
std::span<const LineStartScan> lineStartScans();

// The fastest of them.
void findLineStarts(const char16_t* in, std::size_t count, std::size_t base,
                    std::vector<std::size_t>& starts);

// The same for text kept as one byte per character (CR and LF are the bytes 13 and 10).
using ByteLineStartFinder = void (*)(const std::uint8_t* in, std::size_t count, std::size_t base,
                                     std::vector<std::size_t>& starts);

struct ByteLineStartScan {
    const char* name;
    ByteLineStartFinder find;
};

std::span<const ByteLineStartScan> byteLineStartScans();

void findLineStarts(const std::uint8_t* in, std::size_t count, std::size_t base,
                    std::vector<std::size_t>& starts);

}  // namespace lumvex
