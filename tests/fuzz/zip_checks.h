#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumvex::testing {

// What salvage does with arbitrary files and with arbitrary XML in a zip's text member,
// checked against plain rules; each returns what went wrong, or nothing.

// The file through the whole salvage (runs and zip members), read `readSize` bytes at a
// time and in blocks of a MiB: both must write the same, and as lines that are neither
// empty nor unended, without a lone surrogate.
std::string checkSalvageReads(const std::uint8_t* data, std::size_t size, std::size_t readSize);

// Arbitrary bytes as the XML of a zip member of each kind: fed in pieces of `piece` bytes
// and all at once, the scanner must write the same.
std::string checkMarkupPieces(const std::uint8_t* data, std::size_t size, std::size_t piece);

// A fuzz input made into a file: either the bytes as they are, or (by the first byte's bits)
// a zip of one text member holding them as XML, deflated or stored, possibly cut off or
// garbled at a place the input names, with bytes in front.
std::string fileFromFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace lumvex::testing
