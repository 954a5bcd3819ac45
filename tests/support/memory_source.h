#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "io/input_file.h"

namespace lumvex::testing {

// An input file in memory that hands out at most `maxRead` bytes per read and can be
// told to fail a chosen read.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes, std::size_t maxRead = 1 << 20)
        : bytes(bytes), maxRead(std::max<std::size_t>(maxRead, 1)) {}

    std::int64_t length() const override { return static_cast<std::int64_t>(bytes.size()); }

    Status seek(std::int64_t offset) override {
        offset_ = std::min(static_cast<std::size_t>(offset), bytes.size());
        return Status::success();
    }

    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        ++reads;
        if (failRead && reads == *failRead) {
            count = 0;
            return Error{ErrorCode::ReadFailed, "memory", "Ein-/Ausgabefehler"};
        }
        count = std::min({buffer.size(), maxRead, bytes.size() - offset_});
        if (count > 0) {
            std::memcpy(buffer.data(), bytes.data() + offset_, count);
        }
        offset_ += count;
        return Status::success();
    }

    std::optional<std::size_t> failRead;  // 1-based number of the read that fails
    std::size_t reads = 0;

  private:
    std::span<const std::uint8_t> bytes;
    std::size_t maxRead;
    std::size_t offset_ = 0;
};

}  // namespace lumvex::testing
