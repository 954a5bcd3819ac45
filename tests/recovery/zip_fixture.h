/*
 * Builds small zip archives in memory for the salvage tests. deflated turns a member's text into
 * raw deflate data. buildZip lays out each ZipEntry in order as a local header, its data and,
 * where asked, a data descriptor, then writes the central directory and the end record. BuiltZip
 * returns the bytes along with where each member's data begins and ends and where the directory
 * begins, so tests can damage or cut an archive at known places. Every field is written
 * little-endian, and offsets and sizes are 32-bit, with no zip64 records.
 */
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "recovery_test_support.h"

namespace lumvex::testing {

// Raw deflate, as zip members hold it.
inline Bytes deflated(std::string_view data, int level = 6) {
    z_stream stream{};
    // A negative window size asks zlib for raw deflate, with no zlib header and no Adler-32
    // trailer; 8 is zlib's default memory level.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most output this input can produce, so the single Z_FINISH call below
    // has room to end the stream.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Trims the buffer to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// stored keeps the data as it is (method 0) instead of deflating it (method 8). descriptor sets
// flag bit 3 (value 8), and then the local header's CRC is zero as well as its sizes.
struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;
    bool descriptor = true;  // sizes after the data, zero in the local header
};

struct BuiltZip {
    Bytes bytes;
    // Entries are in the order given; dataEnd lies just past the member data, before any
    // descriptor.
    std::vector<std::size_t> dataStart;  // per entry, where its member data begins
    std::vector<std::size_t> dataEnd;
    std::size_t directory = 0;  // where the central directory begins
};

// A zip as office suites write them: local headers, data (with data descriptors where
// asked), the central directory and its end.
inline BuiltZip buildZip(const std::vector<ZipEntry>& entries) {
    BuiltZip zip;
    // The central directory is gathered apart from the members and appended after them all,
    // because the end record needs its size and offset.
    Bytes directory;
    // Low byte first; 0x0403 goes out as 0x03, 0x04.
    auto put16 = [](Bytes& to, unsigned value) {
        to.push_back(static_cast<std::uint8_t>(value));
        to.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto put32 = [&](Bytes& to, std::uint32_t value) {
        put16(to, value & 0xFFFF);
        put16(to, value >> 16);
    };
    for (auto const& entry : entries) {
        auto const data =
            entry.stored ? Bytes(entry.data.begin(), entry.data.end()) : deflated(entry.data);
        // The CRC-32 covers the uncompressed text, not the deflated bytes.
        auto const crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
        auto const offset = static_cast<std::uint32_t>(zip.bytes.size());
        unsigned const flags = entry.descriptor ? 8 : 0;
        unsigned const method = entry.stored ? 0 : 8;
        auto& out = zip.bytes;
        // The local header's fixed part is 30 bytes: signature, version 20, flags, method, time
        // and date as one zero, CRC, compressed size, uncompressed size, name length and a zero
        // extra length. The name follows it.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put32(out, 0);
        put32(out, entry.descriptor ? 0 : crc);
        put32(out, entry.descriptor ? 0 : std::uint32_t(data.size()));
        put32(out, entry.descriptor ? 0 : std::uint32_t(entry.data.size()));
        put16(out, unsigned(entry.name.size()));
        put16(out, 0);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        zip.dataStart.push_back(out.size());
        out.insert(out.end(), data.begin(), data.end());
        zip.dataEnd.push_back(out.size());
        if (entry.descriptor) {
            put32(out, 0x08074b50);
            put32(out, crc);
            put32(out, std::uint32_t(data.size()));
            put32(out, std::uint32_t(entry.data.size()));
        }
        // The central record repeats the sizes and CRC even for entries with a descriptor, and it
        // points back to the local header at offset.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, std::uint32_t(data.size()));
        put32(directory, std::uint32_t(entry.data.size()));
        put16(directory, unsigned(entry.name.size()));
        put32(directory, 0);  // extra and comment lengths
        put32(directory, 0);  // disk, internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    }
    zip.directory = zip.bytes.size();
    auto& out = zip.bytes;
    out.insert(out.end(), directory.begin(), directory.end());
    // End record: signature, both disk numbers zero, entry counts for this disk and in total,
    // directory size, directory offset, and a zero comment length.
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, std::uint32_t(zip.directory));
    put16(out, 0);
    return zip;
}

}  // namespace lumvex::testing
