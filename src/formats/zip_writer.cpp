#include "formats/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace lumvex {
namespace {

void put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

void put64(std::string& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFFu);
    put32(out, value >> 32);
}

// 1980-01-01 00:00, the earliest time a zip entry can carry: the files stay reproducible.
constexpr std::uint32_t kDosTime = 0;
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t kStoredOnly = 10;         // version needed to read plain stored entries
constexpr std::uint32_t kWithZip64 = 45;          // ... and the zip64 records
constexpr std::uint32_t kInRecord = 0xFFFFFFFFu;  // "the value is in the zip64 record"

Error dataNotItsAnnouncedSize() {
    return {ErrorCode::WriteFailed, {}, "interner Fehler beim Zusammenstellen der Datei"};
}

}  // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crc) {
    // zlib takes at most an unsigned int of bytes at a time.
    while (!data.empty()) {
        auto const part = std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max());
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(part)));
        data.remove_prefix(part);
    }
    return crc;
}

ZipWriter::ZipWriter(ByteSink sink, std::uint64_t zip64From)
    : sink(std::move(sink)), zip64From(zip64From) {}

Status ZipWriter::put(std::string_view bytes) {
    written += bytes.size();
    return sink(bytes);
}

Status ZipWriter::entryComplete() const {
    if (!entries.empty() && entryWritten != entries.back().size) {
        return dataNotItsAnnouncedSize();
    }
    return Status::success();
}

Status ZipWriter::add(std::string_view name, std::string_view data) {
    if (auto status = begin(name, data.size(), crc32(data)); !status) {
        return status;
    }
    return write(data);
}

Status ZipWriter::begin(std::string_view name, std::uint64_t size, std::uint32_t crc) {
    if (auto status = entryComplete(); !status) {
        return status;
    }
    entries.push_back({std::string(name), crc, size, written});
    entryWritten = 0;
    bool const zip64 = large(size);
    std::string header;
    put32(header, 0x04034B50);
    put16(header, zip64 ? kWithZip64 : kStoredOnly);
    put16(header, 0);  // flags
    put16(header, 0);  // method: stored
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, crc);
    put32(header, zip64 ? kInRecord : size);
    put32(header, zip64 ? kInRecord : size);
    put16(header, name.size());
    put16(header, zip64 ? 20 : 0);
    header += name;
    if (zip64) {
        put16(header, 0x0001);
        put16(header, 16);
        put64(header, size);  // original size
        put64(header, size);  // stored size
    }
    return put(header);
}

Status ZipWriter::write(std::string_view data) {
    entryWritten += data.size();
    return put(data);
}

Status ZipWriter::finish() {
    if (auto status = entryComplete(); !status) {
        return status;
    }
    auto const directoryStart = written;
    std::string directory;
    for (auto const& entry : entries) {
        bool const bigSize = large(entry.size);
        bool const farOffset = large(entry.offset);
        bool const zip64 = bigSize || farOffset;
        put32(directory, 0x02014B50);
        put16(directory, zip64 ? kWithZip64 : 20);  // made by
        put16(directory, zip64 ? kWithZip64 : kStoredOnly);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, entry.crc);
        put32(directory, bigSize ? kInRecord : entry.size);
        put32(directory, bigSize ? kInRecord : entry.size);
        put16(directory, entry.name.size());
        put16(directory, (bigSize ? 16 : 0) + (farOffset ? 8 : 0) + (zip64 ? 4 : 0));
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, farOffset ? kInRecord : entry.offset);
        directory += entry.name;
        if (zip64) {
            put16(directory, 0x0001);
            put16(directory, (bigSize ? 16 : 0) + (farOffset ? 8 : 0));
            if (bigSize) {
                put64(directory, entry.size);
                put64(directory, entry.size);
            }
            if (farOffset) {
                put64(directory, entry.offset);
            }
        }
    }
    auto const directorySize = static_cast<std::uint64_t>(directory.size());
    bool const zip64End = large(directoryStart) || large(directorySize) || entries.size() >= 0xFFFF;
    if (zip64End) {
        auto const recordStart = directoryStart + directorySize;
        put32(directory, 0x06064B50);
        put64(directory, 44);  // the record's size after this field
        put16(directory, kWithZip64);
        put16(directory, kWithZip64);
        put32(directory, 0);  // this disk
        put32(directory, 0);  // the disk of the directory
        put64(directory, entries.size());
        put64(directory, entries.size());
        put64(directory, directorySize);
        put64(directory, directoryStart);
        put32(directory, 0x07064B50);  // where that record is
        put32(directory, 0);
        put64(directory, recordStart);
        put32(directory, 1);  // disks in all
    }
    put32(directory, 0x06054B50);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, std::min<std::uint64_t>(entries.size(), 0xFFFF));
    put16(directory, std::min<std::uint64_t>(entries.size(), 0xFFFF));
    put32(directory, large(directorySize) ? kInRecord : directorySize);
    put32(directory, large(directoryStart) ? kInRecord : directoryStart);
    put16(directory, 0);
    entries.clear();
    return put(directory);
}

}  // namespace lumvex
