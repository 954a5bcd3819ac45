/*
 * Builds an uncompressed zip archive in a single string. add appends a local header and the data,
 * and records the name, CRC, size and header offset. finish then appends a central directory from
 * those records and the end record, and hands out the archive. Every number is written
 * little-endian, 16 or 32 bits wide.
 */
#include "output_document/zip_store.h"

#include <array>

namespace lumvex {
namespace {

void put16(std::string& out, std::uint32_t value) {
    // The low byte goes first.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// 1980-01-01 00:00, the earliest time a zip entry can carry: the files stay reproducible.
constexpr std::uint32_t kDosTime = 0;
// A year field of 0 is 1980, with month 1 and day 1.
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // One bit step of the reflected CRC-32 used by zip. Each table entry holds the
                // effect of a whole byte.
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char const byte : data) {
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    // The final inversion makes an empty input give 0.
    return crc ^ 0xFFFFFFFFu;
}

void ZipStore::add(std::string_view name, std::string_view data) {
    // offset is taken before the header is written, so it points at the header's first byte. Sizes
    // and offsets are cut to 32 bits.
    Entry entry{std::string(name), crc32(data), static_cast<std::uint32_t>(data.size()),
                static_cast<std::uint32_t>(archive.size())};
    put32(archive, 0x04034B50);
    put16(archive, 10);  // version needed: stored entries only
    put16(archive, 0);   // flags
    put16(archive, 0);   // method: stored
    put16(archive, kDosTime);
    put16(archive, kDosDate);
    put32(archive, entry.crc);
    put32(archive, entry.size);
    // For stored data, the compressed and uncompressed sizes are the same.
    put32(archive, entry.size);
    put16(archive, static_cast<std::uint32_t>(name.size()));
    put16(archive, 0);
    archive += name;
    archive += data;
    entries.push_back(std::move(entry));
}

std::string ZipStore::finish() {
    auto const directoryStart = static_cast<std::uint32_t>(archive.size());
    for (auto const& entry : entries) {
        put32(archive, 0x02014B50);
        put16(archive, 20);  // made by
        put16(archive, 10);  // needed
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, entry.crc);
        put32(archive, entry.size);
        put32(archive, entry.size);
        put16(archive, static_cast<std::uint32_t>(entry.name.size()));
        put16(archive, 0);  // extra
        put16(archive, 0);  // comment
        put16(archive, 0);  // disk
        put16(archive, 0);  // internal attributes
        put32(archive, 0);  // external attributes
        put32(archive, entry.offset);
        archive += entry.name;
    }
    // The end record needs the central directory's start and length.
    auto const directorySize = static_cast<std::uint32_t>(archive.size()) - directoryStart;
    put32(archive, 0x06054B50);
    put16(archive, 0);
    put16(archive, 0);
    // The entry count on this disk and in all, each 16 bits wide.
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, directorySize);
    put32(archive, directoryStart);
    put16(archive, 0);
    entries.clear();
    return std::move(archive);
}

}  // namespace lumvex
