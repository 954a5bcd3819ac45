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

// The bytes through the salvage run finder, fed in pieces of `piece` bytes: passing over
// chunks without a word (and vector classification) must write exactly what classifying
// every chunk plainly writes.
std::string checkRecoveryPaths(const std::uint8_t* data, std::size_t size, std::size_t piece,
                               std::size_t minLength, std::size_t kept);

// A 16-bit run of letters (taken from the bytes) as long as `minLength` and a little more,
// after the bytes and before zeros: at any minimum length the salvage must write the run
// whole, after whatever it finds in the bytes.
std::string checkLongRunKept(const std::uint8_t* data, std::size_t size, std::size_t minLength);

// The bytes as 16-bit little-endian units through the salvage output, in pieces of `piece`
// units, in UTF-8 and ANSI, against a unit-by-unit encoding.
std::string checkRecoveredOutput(const std::uint8_t* data, std::size_t size, std::size_t piece);

}  // namespace lumvex::testing
