#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/atomic_file.h"
#include "base/error.h"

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

// A file that appears, whole, only on commit: a failure or an interruption never leaves
// a half-written file behind.
class FileOutput final : public OutputStream {
  public:
    FileOutput(std::filesystem::path target, TemporaryFileWatch* watch)
        : file(std::move(target), watch) {}

    Status open() { return file.open(); }
    Status write(const char* data, std::size_t size) override { return file.write({data, size}); }
    Status commit() override { return file.commit(); }

  private:
    AtomicFile file;
};

}  // namespace lumvex::cli
