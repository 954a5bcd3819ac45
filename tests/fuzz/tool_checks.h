#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumvex::testing {

// What the command line tool does with arbitrary bytes, checked against plain rules;
// each returns what went wrong, or nothing.

// The bytes as one run of arguments (split at NUL bytes): the parser must not crash, and
// whatever it says must be printable UTF-8 (no control character, no raw byte).
std::string checkArgumentParser(const std::uint8_t* data, std::size_t size);

// The bytes through the tool's output stage in pieces of `piece` bytes, in UTF-8 and
// ANSI, against a byte-by-byte encoding through the Windows-1252 table.
std::string checkEncodedOutput(const std::uint8_t* data, std::size_t size, std::size_t piece,
                               bool readableOnly);

}  // namespace lumvex::testing
