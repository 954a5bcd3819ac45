#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex {

// Where a zip goes, a piece at a time.
using ByteSink = std::function<Status(std::string_view)>;

// Writes a zip archive front to back into a sink, so that an entry larger than memory can
// be written in one pass: stored entries (an OpenDocument container's "mimetype" must be
// one), announced with their size and checksum before their data, and deflated entries,
// whose sizes and checksum follow their data in a data descriptor.
class ZipWriter {
  public:
    // Sizes and places from 4 GiB on need the zip64 records.
    static constexpr std::uint64_t kZip64From = 0xFFFFFFFFu;

    // `zip64From` lowers that bound, so that small archives can show the records.
    explicit ZipWriter(ByteSink sink, std::uint64_t zip64From = kZip64From);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A whole stored entry.
    Status add(std::string_view name, std::string_view data);
    // A stored entry of `size` bytes whose data follows through `write`.
    Status begin(std::string_view name, std::uint64_t size, std::uint32_t crc);
    // A deflated entry (zlib's `level`, 1 to 9) whose data follows through `write`; at most
    // `sizeAtMost` bytes, which decides whether its sizes need the zip64 form.
    Status beginDeflated(std::string_view name, std::uint64_t sizeAtMost, int level);
    Status write(std::string_view data);
    // The directory; fails, writing none, if the last stored entry's data was not its
    // size or a deflated one outgrew what it was announced with.
    Status finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t offset = 0;
        bool deflated = false;
        bool zip64Descriptor = false;  // the local header has a zip64 field, so 8-byte sizes
    };
    class Deflater;
    bool large(std::uint64_t value) const { return value >= zip64From; }
    Status put(std::string_view bytes);
    Status endEntry();

    ByteSink sink;
    std::uint64_t zip64From;
    std::uint64_t written = 0;
    std::uint64_t entryWritten = 0;
    std::uint64_t sizeAtMost = 0;
    std::vector<Entry> entries;
    std::unique_ptr<Deflater> deflater;  // while a deflated entry is open
};

// The zip checksum of `data`, continuing from the checksum `crc` of what came before it.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace lumvex
