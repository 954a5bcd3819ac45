#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex {

// Where a zip goes, a piece at a time.
using ByteSink = std::function<Status(std::string_view)>;

// Writes a zip archive of uncompressed entries, which is all an OpenDocument container
// needs (its "mimetype" entry must be stored anyway), front to back into a sink, so an
// entry larger than memory can be written. A zip names an entry's size and checksum
// before its data: an entry that is written in pieces is announced with both.
class ZipWriter {
  public:
    // Sizes and places from 4 GiB on need the zip64 records.
    static constexpr std::uint64_t kZip64From = 0xFFFFFFFFu;

    // `zip64From` lowers that bound, so that small archives can show the records.
    explicit ZipWriter(ByteSink sink, std::uint64_t zip64From = kZip64From);

    // A whole entry.
    Status add(std::string_view name, std::string_view data);
    // An entry of `size` bytes whose data follows through `write`.
    Status begin(std::string_view name, std::uint64_t size, std::uint32_t crc);
    Status write(std::string_view data);
    // The directory; fails, writing none, if the last entry's data was not its size.
    Status finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    bool large(std::uint64_t value) const { return value >= zip64From; }
    Status put(std::string_view bytes);
    Status entryComplete() const;

    ByteSink sink;
    std::uint64_t zip64From;
    std::uint64_t written = 0;
    std::uint64_t entryWritten = 0;
    std::vector<Entry> entries;
};

// The zip checksum of `data`, continuing from the checksum `crc` of what came before it.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace lumvex
