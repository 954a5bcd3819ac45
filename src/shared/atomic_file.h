#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared/error.h"

namespace lumvex {

// Writes a file through a temporary file beside it, which takes the target's place only
// on commit, once everything is on disk. A failure, or an object destroyed without a
// commit, leaves the earlier file as it was and no temporary file behind.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Status open();
    Status write(std::string_view bytes);
    Status commit();

  private:
    Status failure(int code) const;
    void discard();

    std::filesystem::path target;
    std::filesystem::path temporary;
    // A descriptor on POSIX, a HANDLE on Windows; -1 while nothing is open.
    std::intptr_t file = -1;
    bool failed = false;
};

// The whole of `bytes` as the new content of `path`, by way of an AtomicFile.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumvex
