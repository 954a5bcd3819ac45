#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex {

// Writes a zip archive whose entries are stored uncompressed, which is all an
// OpenDocument container needs (its "mimetype" entry must be stored anyway).
class ZipStore {
  public:
    void add(std::string_view name, std::string_view data);
    // The finished archive; the store is empty afterwards.
    std::string finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    std::string archive;
    std::vector<Entry> entries;
};

std::uint32_t crc32(std::string_view data);

}  // namespace lumvex
