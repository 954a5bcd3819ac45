#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace lumvex {

// Told when the temporary file of an AtomicFile is about to appear, when it has appeared
// and when it is gone, so that whoever ends the process on a signal can remove it. The
// calls come with every signal blocked on the calling thread: a handler on this thread
// sees the name exactly while the file exists, and one on another thread knows to wait
// from `creating` until `created` or `gone`.
class TemporaryFileWatch {
  public:
    virtual ~TemporaryFileWatch() = default;
    virtual void creating() = 0;
    virtual void created(const std::filesystem::path& temporary) = 0;
    virtual void gone() = 0;
    // POSIX: the temporary file is `leaf` in the folder open as the descriptor `folder`,
    // which stays open while the file exists, so that the file can be removed even after
    // the folder was renamed or moved. Said instead of `created`.
    virtual void createdAt(int folder, const std::filesystem::path& leaf,
                           const std::filesystem::path& temporary) {
        static_cast<void>(folder);
        static_cast<void>(leaf);
        created(temporary);
    }
    // The temporary file has taken the target's place: the new content is there. Said
    // instead of `gone`.
    virtual void replaced() { gone(); }
};

// Writes a file the way a careful tool does, whatever sits at the target:
//  - a regular file (or none) is written to a short hidden temporary file in the same
//    folder, which takes the target's place only on commit, once it and its folder are
//    on disk. A failure, or an object dropped without a commit, leaves the earlier file
//    as it was and no temporary file behind;
//  - a symbolic link is followed, and its target replaced; the link stays a link;
//  - a device or a pipe is written directly, as a shell's redirection would;
//  - a replaced file keeps its permissions (without set-user-ID and set-group-ID) and,
//    where the process may set them, its owner and group; a new file gets 0666 less the
//    umask. A file that the user may not write is refused, as a plain write would be.
// A replaced file is a new file: hard links to the old one keep the old content.
// Nothing here belongs to one thread; a worker may write while the caller waits, and
// cancel by dropping the object.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path target, TemporaryFileWatch* watch = nullptr);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Checks the target and makes the file to write; refuses a folder, a missing folder
    // and a file the user may not write before any content exists.
    Status open();
    Status write(std::string_view bytes);
    Status commit();

    // A pipe waits for a reader to open it and for room as its reader falls behind, for
    // as long as that takes, and a socket for room; with `request` given, `open` and
    // `write` give up the wait (ECANCELED) once a stop is requested. Call before `open`.
    // Only POSIX pipes and sockets wait so; Windows ignores it.
    void stopWaitingWhen(std::stop_token request) { stop = std::move(request); }

    // The prefix of every temporary file, so that one left by a power cut can be recognised.
    static constexpr std::string_view kTemporaryPrefix = ".lumvex-";

  private:
    // The platform's part of `open`, with `resolved` set to the named target, shown in
    // messages as `shown`.
    Status openResolved(const std::string& shown);
    Status failure(int code) const;
    void discard();

    std::filesystem::path target;    // as the caller named it, for messages
    std::filesystem::path resolved;  // the file that is replaced, links followed
    std::filesystem::path temporary;
    TemporaryFileWatch* watch;
    // POSIX: the folder of the temporary file, open from `open` on: the file is made,
    // renamed and removed through it, wherever the folder goes meanwhile. -1 when none.
    int folder = -1;
    // A descriptor on POSIX, a HANDLE on Windows; -1 while nothing is open.
    std::intptr_t file = -1;
    bool direct = false;    // written in place: a device or a pipe
    bool isSocket = false;  // POSIX: one of our own descriptors, a socket
    std::stop_token stop;   // none: wait as long as it takes
    int failedWith = 0;     // the error of a failed write, reported again by commit
};

// The whole of `bytes` as the new content of `path`, by way of an AtomicFile.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumvex
