#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ansi_code_page.h"
#include "kernels/text_kernels.h"

namespace lumvex {

// A stretch of a document's stored text, in one of the two forms a store keeps: UTF-16
// units, or bytes of one Windows-1252 character each (the scanned text, kept as the file
// had it). Readers that can work on bytes (the line index, search, saving) take them as
// they are; the others take UTF-16 through `forEachUtf16`, the one place that decodes.
struct TextStretch {
    const char16_t* units = nullptr;      // the UTF-16 form, or null
    const std::uint8_t* bytes = nullptr;  // the byte form, or null
    std::size_t length = 0;

    bool isBytes() const { return bytes != nullptr; }
    char16_t at(std::size_t i) const { return bytes ? windows1252Table()[bytes[i]] : units[i]; }
    TextStretch sub(std::size_t from, std::size_t count) const {
        return bytes ? TextStretch{nullptr, bytes + from, count}
                     : TextStretch{units + from, nullptr, count};
    }
};

// Bytes are decoded this many at a time, on the stack.
inline constexpr std::size_t kDecodedBlock = 4096;

// Hands `stretch` to `take` as UTF-16: as it is, or decoded a block at a time. The views
// are valid only during the call.
template <typename Take>
void forEachUtf16(const TextStretch& stretch, Take take) {
    if (!stretch.isBytes()) {
        take(std::u16string_view(stretch.units, stretch.length));
        return;
    }
    std::array<char16_t, kDecodedBlock> block;
    for (std::size_t done = 0; done < stretch.length;) {
        auto const count = std::min(kDecodedBlock, stretch.length - done);
        decodeWindows1252(stretch.bytes + done, count, block.data());
        take(std::u16string_view(block.data(), count));
        done += count;
    }
}

// Copies the stretch as UTF-16 to `out`, which has room for it; returns the end.
inline char16_t* copyUtf16(const TextStretch& stretch, char16_t* out) {
    if (stretch.isBytes()) {
        decodeWindows1252(stretch.bytes, stretch.length, out);
    } else {
        std::copy_n(stretch.units, stretch.length, out);
    }
    return out + stretch.length;
}

}  // namespace lumvex
