#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"

namespace lumvex {

// The input file, open for reading only. Closing happens in the destructor, so the
// file is released on every way out of a scan.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // The length in bytes, taken once when the file was opened.
    virtual std::int64_t length() const = 0;

    // The length the system gives now, or -1 where it does not tell. A read that ends
    // before `length` means that the file shrank only if this says so too: files of /sys
    // give a length of 4096 for a few bytes of text.
    virtual std::int64_t lengthNow() const { return -1; }

    // Whether the file ended at `offset`, before its `length`, because it shrank.
    bool shrankTo(std::int64_t offset) const {
        if (offset >= length()) {
            return false;
        }
        auto const now = lengthNow();
        return now < 0 || now < length();
    }

    // Moves to a 0-based offset; an offset past the end is allowed and reads nothing.
    virtual Status seek(std::int64_t offset) = 0;

    // Reads the next bytes into `buffer`; `count` comes back 0 at the end of the file.
    virtual Status read(std::span<std::uint8_t> buffer, std::size_t& count) = 0;
};

struct OpenedFile {
    std::unique_ptr<ByteSource> file;  // null when `status` failed
    Status status;
};

// Opens a regular file for reading. A path that names nothing fails (nothing is
// created); a folder, device, pipe or socket is refused before anything is read.
OpenedFile openInputFile(const std::filesystem::path& path);

// The path as the user should see it in a message, in UTF-8.
std::string displayPath(const std::filesystem::path& path);

}  // namespace lumvex
