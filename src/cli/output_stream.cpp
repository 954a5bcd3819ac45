#include "cli/output_stream.h"

#include <cerrno>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "extraction/input_file.h"

namespace lumvex::cli {

StandardOutput::StandardOutput() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // no CR added before each LF
#endif
}

Status StandardOutput::write(const char* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, stdout) != size) {
        return Error{ErrorCode::WriteFailed, "Standardausgabe", describeSystemError(errno)};
    }
    return Status::success();
}

Status StandardOutput::commit() {
    if (std::fflush(stdout) != 0) {
        return Error{ErrorCode::WriteFailed, "Standardausgabe", describeSystemError(errno)};
    }
    return Status::success();
}

AtomicFile::AtomicFile(std::filesystem::path target) : target(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

Error AtomicFile::failure(int code) const {
    return Error{ErrorCode::WriteFailed, displayPath(target), describeSystemError(code)};
}

Status AtomicFile::open() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto name = target.filename();
        name += ".lumvex-" + std::to_string(entropy() % 1000000000u) + ".tmp";
        temporary = target.parent_path() / name;
#ifdef _WIN32
        file = std::filesystem::exists(temporary) ? nullptr : _wfopen(temporary.c_str(), L"wb");
#else
        file = std::fopen(temporary.c_str(), "wbx");  // x: never reuse an existing file
#endif
        if (file) {
            return Status::success();
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporary.clear();
    return failure(errno);
}

Status AtomicFile::write(const char* data, std::size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        return failure(errno);
    }
    return Status::success();
}

Status AtomicFile::commit() {
    // A write that failed earlier leaves the error flag set: such a file is never final.
    bool written = !std::ferror(file) && std::fflush(file) == 0;
#ifndef _WIN32
    written = written && ::fsync(::fileno(file)) == 0;
#endif
    int code = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && written) {
        written = false;
        code = errno;
    }
    file = nullptr;
    if (!written) {
        discard();
        return failure(code);
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        discard();
        return failure(renamed.value());
    }
    temporary.clear();
    return Status::success();
}

void AtomicFile::discard() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        temporary.clear();
    }
}

}  // namespace lumvex::cli
