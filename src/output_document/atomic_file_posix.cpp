/*
 * Saves bytes by writing a mkstemp-made sibling of the target, giving it the old file's permission
 * bits or 0644, syncing it, closing it and renaming it over the target. TemporaryFile holds the
 * name and the descriptor; its destructor closes the file and, unless keep() was called after the
 * rename, unlinks it, so each early return removes the partial file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "extraction/input_file.h"
#include "output_document/atomic_file.h"

namespace lumvex {
namespace {

// Owns the temporary file until it has been renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& target)
        : name(target.string() + ".XXXXXX") {
        // mkstemp rewrites the trailing XXXXXX of name in place; on failure descriptor is -1,
        // which opened() reports.
        descriptor = ::mkstemp(name.data());
    }
    ~TemporaryFile() {
        closeFile();
        if (!kept) {
            ::unlink(name.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool opened() const { return descriptor >= 0; }
    int fd() const { return descriptor; }
    const std::string& path() const { return name; }
    int closeFile() {
        int const result = descriptor >= 0 ? ::close(descriptor) : 0;
        descriptor = -1;
        return result;
    }
    void keep() { kept = true; }

  private:
    std::string name;
    int descriptor = -1;
    bool kept = false;
};

Status writeFailed(const std::filesystem::path& path, int code) {
    return Error{ErrorCode::WriteFailed, displayPath(path), describeSystemError(code)};
}

Status writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto const written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The caller reads errno, still set by write, to describe the failure.
            return Error{ErrorCode::WriteFailed, {}, {}};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Status::success();
}

}  // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    TemporaryFile temporary(path);
    if (!temporary.opened()) {
        return writeFailed(path, errno);
    }
    struct stat existing {};
    // Only the permission bits are kept: an existing 0600 file stays 0600, and a missing one gives
    // 0644.
    mode_t const mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(temporary.fd(), mode);
    if (!writeAll(temporary.fd(), bytes) || ::fsync(temporary.fd()) != 0) {
        return writeFailed(path, errno);
    }
    if (temporary.closeFile() != 0 || ::rename(temporary.path().c_str(), path.c_str()) != 0) {
        return writeFailed(path, errno);
    }
    // After a successful rename the temporary name no longer exists, so the destructor must not
    // unlink it.
    temporary.keep();
    return Status::success();
}

}  // namespace lumvex
