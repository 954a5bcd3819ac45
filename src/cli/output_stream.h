#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "shared/error.h"

namespace lumvex::cli {

// Where the command line tool writes its text.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    virtual Status write(const char* data, std::size_t size) = 0;
    // Makes everything written final; until then nothing may count as done.
    virtual Status commit() = 0;
};

class StandardOutput final : public OutputStream {
  public:
    StandardOutput();
    Status write(const char* data, std::size_t size) override;
    Status commit() override;
};

// Writes to a temporary file beside the target and puts it in the target's place only
// on commit, so a failure or an interruption never leaves a half-written file behind.
class AtomicFile final : public OutputStream {
  public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Status open();
    Status write(const char* data, std::size_t size) override;
    Status commit() override;

  private:
    Error failure(int code) const;
    void discard();

    std::filesystem::path target;
    std::filesystem::path temporary;
    std::FILE* file = nullptr;
};

}  // namespace lumvex::cli
