/*
 * POSIX side: files are compared by device and inode number from stat, and standard output by
 * fstat on its descriptor. Closed descriptors 0 to 2 are refilled with /dev/null.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/same_file.h"

namespace lumvex::cli {
namespace {

bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    struct stat a {
    }, b{};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && same(a, b);
}

bool standardOutputIs(const std::filesystem::path& path) {
    struct stat out {
    }, file{};
    // Only a regular file counts, so a terminal or pipe on standard output never matches.
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
           ::stat(path.c_str(), &file) == 0 && same(out, file);
}

void holdClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // F_GETFD fails when fd is not open.
        if (::fcntl(fd, F_GETFD) < 0) {
            // Opened for reading only, a write to it fails as one to a closed descriptor.
            int const placeholder = ::open("/dev/null", O_RDONLY);
            // open takes the lowest free descriptor, so it often lands on fd itself and is kept as
            // it is. Otherwise it is duplicated onto fd.
            if (placeholder >= 0 && placeholder != fd) {
                ::dup2(placeholder, fd);
                ::close(placeholder);
            }
        }
    }
}

}  // namespace lumvex::cli
