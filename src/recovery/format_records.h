#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumvex::recovery {

// Whether the run from `start` to `end` (offsets in `bytes`, which holds what lies around
// it) is a name that a file format writes for itself, told by the shape of the record
// around it and not by any header:
// - 16-bit: an entry of a compound file's directory (the name, zeros to 64 bytes, its
//   length in bytes with the terminator, then an entry type and a colour), a style's name
//   (its length in units before it, a zero unit after it) or a font's name in a font
//   table (40 bytes of record before it, whose first byte is the record's size less one);
// - 8-bit: a string with its length (the terminator included) in 4 bytes before it and a
//   zero byte after it, as a compound file's CompObj stream keeps the program's names;
//   a property's string (type 0x1E or 0x1F before the length: a title, an author) stays.
bool isFormatRecord(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end,
                    int width);

}  // namespace lumvex::recovery
