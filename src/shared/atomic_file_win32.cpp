/*
 * Windows side of AtomicFile, holding the HANDLE in the intptr_t field. open tries random names
 * beside the target, write sends the bytes in chunks, and commit flushes, closes and moves the
 * temporary over the target with write-through. On any failure commit deletes the temporary.
 */
#include <windows.h>

#include <algorithm>
#include <random>
#include <utility>

#include "shared/atomic_file.h"

namespace lumvex {
namespace {

HANDLE handleOf(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

Status AtomicFile::open() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = target;
        // A random number below 10^9 gives names such as target.123456789.tmp, and CREATE_NEW
        // fails on a clash. ERROR_FILE_EXISTS is the only error that leads to another of the 16
        // attempts.
        candidate += L"." + std::to_wstring(entropy() % 1000000000u) + L".tmp";
        HANDLE const handle = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file = reinterpret_cast<std::intptr_t>(handle);
            temporary = candidate;
            return Status::success();
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    // The error reported is that of the last CreateFileW.
    return failure(static_cast<int>(::GetLastError()));
}

Status AtomicFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so each call writes at most 2^30 bytes, and the loop goes
        // on from however many it reported.
        auto const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), chunk, &written, nullptr)) {
            failed = true;
            return failure(static_cast<int>(::GetLastError()));
        }
        bytes.remove_prefix(written);
    }
    return Status::success();
}

Status AtomicFile::commit() {
    if (failed) {
        discard();
        return failure(ERROR_WRITE_FAULT);
    }
    DWORD code = 0;
    if (!::FlushFileBuffers(handleOf(file))) {
        code = ::GetLastError();
    }
    ::CloseHandle(handleOf(std::exchange(file, -1)));
    if (code == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        code = ::GetLastError();
    }
    if (code != 0) {
        discard();
        return failure(static_cast<int>(code));
    }
    temporary.clear();
    return Status::success();
}

void AtomicFile::discard() {
    if (file != -1) {
        ::CloseHandle(handleOf(std::exchange(file, -1)));
    }
    if (!temporary.empty()) {
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
    }
}

}  // namespace lumvex
