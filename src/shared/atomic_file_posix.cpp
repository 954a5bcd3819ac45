/*
 * POSIX side of AtomicFile. open makes a uniquely named temporary beside the target, write appends
 * to it, and commit flushes, closes and renames it over the target. discard removes whatever is
 * still open or named, and a failed write makes commit give up.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "shared/atomic_file.h"

namespace lumvex {

AtomicFile::AtomicFile(std::filesystem::path target) : target(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

Status AtomicFile::open() {
    std::string name = target.string() + ".XXXXXX";
    int const fd = ::mkstemp(name.data());
    if (fd < 0) {
        return failure(errno);
    }
    file = fd;
    temporary = name;
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat existing {};
    // Only the permission bits are copied, replacing the 0600 that mkstemp gives.
    mode_t const mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    return Status::success();
}

Status AtomicFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        auto const written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
        if (written < 0) {
            // A signal before anything was written is retried, and short writes loop through
            // remove_prefix.
            if (errno == EINTR) {
                continue;
            }
            failed = true;
            return failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Status::success();
}

Status AtomicFile::commit() {
    if (failed) {
        discard();
        return failure(EIO);
    }
    int code = 0;
    if (::fsync(static_cast<int>(file)) != 0) {
        code = errno;
    }
    if (::close(static_cast<int>(std::exchange(file, -1))) != 0 && code == 0) {
        code = errno;
    }
    // The rename comes only after fsync and close succeeded, so the target is only replaced by
    // content on disk.
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        code = errno;
    }
    if (code != 0) {
        discard();
        return failure(code);
    }
    // Keeps the destructor's discard from unlinking that name again.
    temporary.clear();
    return Status::success();
}

void AtomicFile::discard() {
    if (file >= 0) {
        ::close(static_cast<int>(std::exchange(file, -1)));
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

}  // namespace lumvex
