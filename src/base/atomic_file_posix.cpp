#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "base/atomic_file.h"

namespace lumvex {
namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

// Blocks every signal on this thread while it lives, so that creating or renaming the
// temporary file and telling the watch about it happen as one step for a handler.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t previous{};
};

// Follows symbolic links at the end of `path` to the file they lead to, which need not
// exist yet. Stops at a link that the kernel follows to something other than what its
// text names (`magic`): /proc's links to a process's open files, which name a pipe or a
// socket as "pipe:[…]" and a deleted file with " (deleted)" after its name; such a path is
// to be opened as it is. Returns 0 or an errno value.
int followLinks(std::filesystem::path& path, bool& magic) {
    magic = false;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return 0;  // whatever is wrong with the path shows when it is used
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
        auto const length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            return errno;
        }
        if (static_cast<std::size_t>(length) >= link.size()) {
            return ENAMETOOLONG;  // the link changed while we looked
        }
        link.resize(static_cast<std::size_t>(length));
        std::filesystem::path const next(link);
        auto const followed = next.is_absolute() ? next : path.parent_path() / next;
        struct stat there {
        }, named{};
        if (::stat(path.c_str(), &there) == 0 &&
            (::stat(followed.c_str(), &named) != 0 || named.st_dev != there.st_dev ||
             named.st_ino != there.st_ino)) {
            magic = true;
            return 0;
        }
        path = followed;
    }
    return ELOOP;
}

// The descriptor of this process that a path such as /dev/stdout, /dev/fd/N or
// /proc/self/fd/N stands for, or -1. Such a path leads to that very descriptor.
int ownDescriptorOf(const std::filesystem::path& path) {
    auto const folder = path.parent_path().native();
    auto const own = "/proc/" + std::to_string(::getpid()) + "/fd";
    if (folder != "/proc/self/fd" && folder != "/proc/thread-self/fd" && folder != "/dev/fd" &&
        folder != own && !(folder.starts_with("/proc/self/task/") && folder.ends_with("/fd"))) {
        return -1;
    }
    auto const leaf = path.filename().native();
    if (leaf.empty() || leaf.size() > 9 ||
        leaf.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(leaf);
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// How often a wait on a pipe looks whether it is to be given up.
constexpr int kPipeWaitMs = 50;

// Opens a device or a pipe to write. A pipe without a reader holds `open` until one comes;
// with `stop` possible it is opened without blocking and waited for in steps, until a
// reader comes or a stop is requested (ECANCELED), and its writes do not block either.
// Steps, since there is nothing to wait on: the descriptor exists only once a reader came.
int openDirectly(const std::filesystem::path& path, const std::stop_token& stop) {
    constexpr int kFlags = O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC;
    if (!stop.stop_possible()) {
        return ::open(path.c_str(), kFlags);
    }
    for (;;) {
        int const fd = ::open(path.c_str(), kFlags | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO) {
            return fd;
        }
        if (stop.stop_requested()) {
            errno = ECANCELED;
            return -1;
        }
        ::poll(nullptr, 0, kPipeWaitMs);
    }
}

// Waits until the pipe or socket takes more; false with errno ECANCELED once a stop is
// requested.
bool waitForRoom(int fd, const std::stop_token& stop) {
    pollfd pipe{fd, POLLOUT, 0};
    while (!stop.stop_requested()) {
        if (::poll(&pipe, 1, kPipeWaitMs) != 0) {
            return true;  // room, or an error that the next write reports
        }
    }
    errno = ECANCELED;
    return false;
}

}  // namespace

Status AtomicFile::openResolved(const std::string& shown) {
    bool magic = false;
    if (int const code = followLinks(resolved, magic); code != 0) {
        return failure(code);
    }
    struct stat existing {};
    bool const exists = ::stat(resolved.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return failure(errno);
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return Error{ErrorCode::IsFolder, shown, {}};
    }
    if (exists && S_ISSOCK(existing.st_mode)) {
        // A socket cannot be opened by name; one that is a descriptor of ours (standard
        // output, say) is written through that descriptor, as a shell's `> /dev/stdout`.
        int const own = magic ? ownDescriptorOf(resolved) : -1;
        int const fd = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 3) : -1;
        if (fd < 0) {
            return Error{ErrorCode::NotRegularFile, shown, {}};
        }
        file = fd;
        direct = true;
        isSocket = true;
        return Status::success();
    }
    if (exists && (!S_ISREG(existing.st_mode) || magic)) {
        // Also a file that /proc leads to without a name to replace it by: a deleted one.
        // A device or a pipe takes the text as it comes; there is nothing to replace.
        int const fd =
            openDirectly(resolved, S_ISFIFO(existing.st_mode) ? stop : std::stop_token());
        if (fd < 0) {
            return failure(errno);
        }
        file = fd;
        direct = true;
        return Status::success();
    }
    // Replacing needs only the folder's permission; a plain write needs the file's.
    if (exists && ::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(errno);
    }

    auto const folderPath = folderOf(resolved);
    // The folder is held open from here on: the temporary file is made, renamed and
    // removed through it, even if the folder is renamed or moved meanwhile. One that may
    // not be read is held without reading rights; it cannot be flushed then.
    folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder < 0) {
        if (errno == ENOENT) {
            return Error{ErrorCode::WriteFailed, shown, "Der Ordner existiert nicht"};
        }
        return failure(errno);
    }
    std::random_device entropy;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(kTemporaryPrefix);
        for (int i = 0; i < 8; ++i) {
            leaf += kLetters[entropy() % (sizeof kLetters - 1)];
        }
        leaf += ".tmp";
        int fd = -1;
        {
            SignalsBlocked blocked;
            if (watch) {
                watch->creating();
            }
            // A new file takes the umask; a replacement starts private and gets the old
            // file's permissions below, before any text is in it.
            fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                          exists ? 0600 : 0666);
            if (fd >= 0) {
                file = fd;
                temporary = leaf;
                if (watch) {
                    watch->createdAt(folder, temporary, folderPath / leaf);
                }
            } else if (watch) {
                int const code = errno;
                watch->gone();
                errno = code;
            }
        }
        if (fd >= 0) {
            break;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno == ENOENT) {
            return Error{ErrorCode::WriteFailed, shown, "Der Ordner existiert nicht"};
        }
        if (errno == EACCES) {
            // The file itself may be writable: the folder is what refuses.
            auto const folderName = folderPath.u8string();
            return Error{ErrorCode::WriteFailed, shown,
                         "Zugriff verweigert: Im Ordner \u201E" +
                             printableName(std::string(folderName.begin(), folderName.end())) +
                             "\u201C d\u00FCrfen keine Dateien angelegt werden, und die Datei "
                             "wird \u00FCber eine neue Datei dort ersetzt"};
        }
        return failure(errno);
    }
    if (file < 0) {
        return failure(EEXIST);
    }
    if (exists) {
        int const fd = static_cast<int>(file);
        // Root can give the file back to its owner; others may still keep its group.
        if (::fchown(fd, ::geteuid() == 0 ? existing.st_uid : static_cast<uid_t>(-1),
                     existing.st_gid) != 0) {
            (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
        if (::fchmod(fd, existing.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0) {
            int const code = errno;
            discard();
            return failure(code);
        }
    }
    return Status::success();
}

Status AtomicFile::write(std::string_view bytes) {
    if (failedWith != 0) {
        return failure(failedWith);
    }
    int const fd = static_cast<int>(file);
    bool const givingUp = stop.stop_possible();
    while (!bytes.empty()) {
        // A socket is shared with whoever else writes to that descriptor: it stays blocking
        // for them, and only these writes do not block.
        auto const written = isSocket && givingUp
                                 ? ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT)
                                 : ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Only a pipe or a socket written to be given up on does not block.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && givingUp && waitForRoom(fd, stop)) {
                continue;
            }
            failedWith = errno;
            return failure(failedWith);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Status::success();
}

Status AtomicFile::commit() {
    if (failedWith != 0) {
        discard();
        return failure(failedWith);
    }
    int const fd = static_cast<int>(std::exchange(file, -1));
    int code = 0;
    if (::fsync(fd) != 0) {
        // Devices and pipes have nothing to flush, and some say so.
        if (!(direct && (errno == EINVAL || errno == EROFS || errno == ENOTSUP))) {
            code = errno;
        }
    }
    if (::close(fd) != 0 && code == 0 && errno != EINTR) {
        code = errno;
    }
    if (code == 0 && !direct) {
        SignalsBlocked blocked;
        if (::renameat(folder, temporary.c_str(), folder, resolved.filename().c_str()) != 0) {
            code = errno;
        } else {
            temporary.clear();
            if (watch) {
                watch->replaced();
            }
        }
    }
    // Flushes the folder's entries, so that the rename survives a power cut. File systems
    // that cannot sync a folder say so with EINVAL; their renames need no help. A folder
    // held without reading rights cannot be flushed (EBADF).
    if (code == 0 && !direct && ::fsync(folder) != 0 && errno != EINVAL && errno != EBADF) {
        code = errno;
    }
    if (code != 0) {
        discard();
        return failure(code);
    }
    return Status::success();
}

void AtomicFile::discard() {
    if (file >= 0) {
        ::close(static_cast<int>(std::exchange(file, -1)));
    }
    if (!temporary.empty()) {
        SignalsBlocked blocked;
        ::unlinkat(folder, temporary.c_str(), 0);
        temporary.clear();
        if (watch) {
            watch->gone();
        }
    }
    if (folder >= 0) {
        ::close(std::exchange(folder, -1));
    }
}

}  // namespace lumvex
