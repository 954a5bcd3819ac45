#pragma once

#include <cstddef>
#include <cstdint>

namespace lumvex::recovery {

// Whether `count` units at `bytes` (1 byte each in Windows-1252, or 2 little-endian) are a
// table of figures: fields between cell marks, tabs and paragraph marks, each a number
// (digits with signs, separators, a percent or currency sign), a word or empty, with a few
// numbers among them. Such a run holds few letters, so the letter rule alone would drop
// it; random bytes and binary tables rarely give that shape, with its marks between the
// fields. The first and the last field may be cut off by the run's ends and are not judged.
bool looksLikeNumberTable(const std::uint8_t* bytes, std::size_t count, int width);

}  // namespace lumvex::recovery
