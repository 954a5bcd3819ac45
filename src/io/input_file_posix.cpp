/*
 * Opens the input file on POSIX systems and reads it through a descriptor wrapped in a ByteSource.
 * openInputFile rejects an empty path, opens read-only without blocking, checks with fstat that
 * the descriptor is a regular file, then clears the non-blocking flag and hints sequential
 * reading. Each failure after a successful open closes the descriptor before returning its error.
 * The returned object owns the descriptor, closes it when destroyed, and reports errors under the
 * display name taken at opening.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/input_file.h"

namespace lumvex {
namespace {

// EINVAL means a bad name where a file is opened; from a read of an open file (one of
// /proc that may only be written, say) it is what the system says it is.
std::string readError(int code) {
    return code == EINVAL ? "Ung\u00FCltiges Argument (die Datei l\u00E4sst sich nicht lesen)"
                          : describeSystemError(code);
}

class PosixFile final : public ByteSource {
  public:
    PosixFile(int descriptor, std::int64_t size, std::string name)
        : fd(descriptor), size(size), name(std::move(name)) {}
    ~PosixFile() override { ::close(fd); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::int64_t length() const override { return size; }

    // Asked anew on each call, so a file that shrank or grew after opening shows its current size;
    // a failing fstat gives -1, which shrankTo counts as a shrink.
    std::int64_t lengthNow() const override {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }

    Status seek(std::int64_t offset) override {
        if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
            return Error{ErrorCode::ReadFailed, name, readError(errno)};
        }
        return Status::success();
    }

    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        // A read interrupted by a signal before any byte arrives is retried; any other failure
        // sets count to 0 so the caller sees no data.
        for (;;) {
            ssize_t const got = ::read(fd, buffer.data(), buffer.size());
            if (got >= 0) {
                count = static_cast<std::size_t>(got);
                return Status::success();
            }
            if (errno != EINTR) {
                count = 0;
                return Error{ErrorCode::ReadFailed, name, readError(errno)};
            }
        }
    }

  private:
    int fd;
    std::int64_t size;
    std::string name;
};

}  // namespace

OpenedFile openInputFile(const std::filesystem::path& path) {
    auto const name = displayPath(path);
    if (path.empty()) {
        return {nullptr, Error{ErrorCode::OpenFailed, name, "Es wurde kein Dateiname angegeben"}};
    }
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below anyway.
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int const code = errno;
        if (code == EISDIR) {
            return {nullptr, Error{ErrorCode::IsFolder, name, {}}};
        }
        return {nullptr, Error{ErrorCode::OpenFailed, name, describeSystemError(code)}};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int const code = errno;
        ::close(fd);
        return {nullptr, Error{ErrorCode::OpenFailed, name, describeSystemError(code)}};
    }
    // Whatever open accepted that is not a regular file is refused here, a directory as IsFolder
    // and anything else as NotRegularFile.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        auto const code = S_ISDIR(info.st_mode) ? ErrorCode::IsFolder : ErrorCode::NotRegularFile;
        return {nullptr, Error{code, name, {}}};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::make_unique<PosixFile>(fd, static_cast<std::int64_t>(info.st_size), name),
            Status::success()};
}

}  // namespace lumvex
