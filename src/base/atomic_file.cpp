/*
 * Holds the platform-independent part of `AtomicFile`: `open` refuses an empty target, copies it
 * to `resolved` and hands on to the platform's `openResolved`. `failure` turns a system error code
 * into a `WriteFailed` error naming the target, and `writeFileAtomically` runs open, write and
 * commit, stopping at the first failure.
 */
#include "base/atomic_file.h"

#include <utility>

namespace lumvex {

AtomicFile::AtomicFile(std::filesystem::path target, TemporaryFileWatch* watch)
    : target(std::move(target)), watch(watch) {}

AtomicFile::~AtomicFile() {
    discard();
}

Status AtomicFile::open() {
    auto const name = target.u8string();
    std::string const shown(name.begin(), name.end());
    if (target.empty()) {
        return Error{ErrorCode::WriteFailed, shown, "Es wurde kein Dateiname angegeben"};
    }
    resolved = target;
    return openResolved(shown);
}

Status AtomicFile::failure(int code) const {
    auto const name = target.u8string();
    return Error{ErrorCode::WriteFailed, {name.begin(), name.end()}, describeSystemError(code)};
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // On an early return, the destructor's `discard` removes any uncommitted temporary file.
    AtomicFile file(path);
    if (auto status = file.open(); !status) {
        return status;
    }
    if (auto status = file.write(bytes); !status) {
        return status;
    }
    return file.commit();
}

}  // namespace lumvex
