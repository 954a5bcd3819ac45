// The desktop's trash as the freedesktop.org trash standard describes it: a
// "files" folder with the trashed files and an "info" folder with a .trashinfo file for
// each, which says where it came from and when it went.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "base/trash.h"

namespace lumvex {
namespace {

namespace fs = std::filesystem;

struct TrashFolder {
    fs::path root;      // holds files/ and info/
    fs::path relative;  // where the names in it are relative to; empty: absolute names
};

std::optional<dev_t> deviceOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_dev;
}

// Makes the folder (and missing folders above it) private to the user, as the
// freedesktop.org standard asks of a trash; an existing folder must be a real one.
bool makePrivateFolder(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (errno != ENOENT || !folder.has_relative_path() || folder.parent_path() == folder) {
        return false;
    }
    if (!makePrivateFolder(folder.parent_path())) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool prepare(const fs::path& root) {
    return makePrivateFolder(root / "files") && makePrivateFolder(root / "info");
}

// $XDG_DATA_HOME, or ~/.local/share where it is not set to an absolute path.
std::optional<fs::path> dataHome() {
    if (char const* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        return fs::path(data);
    }
    if (char const* home = std::getenv("HOME"); home && home[0] == '/') {
        return fs::path(home) / ".local" / "share";
    }
    return std::nullopt;
}

// The volume that a path is on, read from its nearest existing folder.
std::optional<dev_t> volumeOf(fs::path path) {
    for (;;) {
        if (auto const device = deviceOf(path)) {
            return device;
        }
        if (!path.has_relative_path()) {
            return std::nullopt;
        }
        path = path.parent_path();
    }
}

// The folder at the top of the volume that `folder` is on: its mount point.
fs::path topOfVolume(fs::path folder, dev_t device) {
    while (folder.has_relative_path()) {
        auto const parent = folder.parent_path();
        if (deviceOf(parent) != device) {
            break;
        }
        folder = parent;
    }
    return folder;
}

// The volume's trash: $top/.Trash/$uid where the administrator made a shared .Trash
// (a real folder with the sticky bit), otherwise $top/.Trash-$uid, which must be ours.
std::optional<TrashFolder> volumeTrash(const fs::path& top) {
    auto const uid = std::to_string(::getuid());
    struct stat shared {};
    if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        auto const root = top / ".Trash" / uid;
        if (prepare(root)) {
            return TrashFolder{root, top};
        }
    }
    auto const root = top / (".Trash-" + uid);
    if (!prepare(root)) {
        return std::nullopt;
    }
    struct stat own {};
    if (::lstat(root.c_str(), &own) != 0 || own.st_uid != ::getuid()) {
        return std::nullopt;
    }
    return TrashFolder{root, top};
}

std::optional<TrashFolder> trashFor(const fs::path& file) {
    auto const device = deviceOf(file.parent_path());
    if (!device) {
        return std::nullopt;
    }
    // Without a home there is no telling which volume is the home's: no trash then.
    auto const home = dataHome();
    if (!home) {
        return std::nullopt;
    }
    if (volumeOf(*home) == device) {
        auto const root = *home / "Trash";
        if (prepare(root)) {
            return TrashFolder{root, {}};
        }
        return std::nullopt;  // a file from the home volume never goes to the volume's trash
    }
    return volumeTrash(topOfVolume(file.parent_path(), *device));
}

// A path as the Path key holds it: percent-escaped like a URL's path.
std::string escaped(const std::string& path) {
    std::string out;
    for (unsigned char const c : path) {
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string deletionDate() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name in the trash: the file's own, or with a number before its extension
// ("Extract.2.txt") when the trash holds one of that name already.
std::string candidateName(const fs::path& file, int attempt) {
    if (attempt == 1) {
        return file.filename().string();
    }
    return file.stem().string() + "." + std::to_string(attempt) + file.extension().string();
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        auto const written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool moveToTrash(const fs::path& file) {
    std::error_code failed;
    auto const full = fs::absolute(file, failed).lexically_normal();
    if (failed) {
        return false;
    }
    auto const trash = trashFor(full);
    if (!trash) {
        return false;
    }
    auto const original = trash->relative.empty() ? full : full.lexically_relative(trash->relative);
    std::string const info =
        "[Trash Info]\nPath=" + escaped(original) + "\nDeletionDate=" + deletionDate() + "\n";
    constexpr int kAttempts = 1000;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        auto const name = candidateName(full, attempt);
        // The info file, made exclusively, reserves the name; then the file follows it.
        auto const infoPath = trash->root / "info" / (name + ".trashinfo");
        int const fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        bool const written = writeAll(fd, info);
        bool const closed = ::close(fd) == 0;
        auto const target = trash->root / "files" / name;
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) {
            ::unlink(infoPath.c_str());
            continue;  // a file of that name lies in the trash without its info
        }
        if (written && closed && ::rename(full.c_str(), target.c_str()) == 0) {
            return true;
        }
        ::unlink(infoPath.c_str());
        return false;  // the move failed (another volume, no right): the file stays
    }
    return false;
}

}  // namespace lumvex
