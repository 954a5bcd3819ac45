#include <windows.h>

#include <algorithm>
#include <random>
#include <utility>

#include "base/atomic_file.h"

namespace lumvex {
namespace {

HANDLE handleOf(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

// A device ("NUL", "CON", "COM1", "\\.\pipe\...") takes the text as it comes: there is
// nothing to replace, and no temporary file may stand beside it. The reserved names are
// devices in any folder, which the full path shows as "\\.\NAME". Returns the open
// device, or no handle (and code 0) when `path` names something else.
HANDLE openDevice(const std::filesystem::path& path, DWORD& code) {
    code = 0;
    DWORD const size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return INVALID_HANDLE_VALUE;
    }
    std::wstring full(size, L'\0');
    DWORD const length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return INVALID_HANDLE_VALUE;
    }
    full.resize(length);
    if (!full.starts_with(LR"(\\.\)")) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE const handle =
        ::CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = ::GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        // "\\.\C:\folder\file" is a file after all, and is replaced like any other.
        ::CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

}  // namespace

Status AtomicFile::openResolved(const std::string& shown) {
    DWORD deviceCode = 0;
    if (HANDLE const device = openDevice(resolved, deviceCode); device != INVALID_HANDLE_VALUE) {
        file = reinterpret_cast<std::intptr_t>(device);
        direct = true;
        return Status::success();
    }
    if (deviceCode != 0) {
        return failure(static_cast<int>(deviceCode));
    }
    DWORD const attributes = ::GetFileAttributesW(resolved.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Error{ErrorCode::IsFolder, shown, {}};
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return failure(ERROR_ACCESS_DENIED);  // as a plain write would be refused
    }
    auto folder = resolved.parent_path();
    if (folder.empty()) {
        folder = L".";
    }
    std::random_device entropy;
    constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring leaf(kTemporaryPrefix.begin(), kTemporaryPrefix.end());
        for (int i = 0; i < 8; ++i) {
            leaf += kLetters[entropy() % (std::size(kLetters) - 1)];
        }
        leaf += L".tmp";
        auto const candidate = folder / leaf;
        if (watch) {
            watch->creating();
        }
        // Shared for deletion, so that the console's control handler, which runs on a
        // thread of its own while this one may be writing, can remove the file before the
        // program ends.
        HANDLE const handle = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        DWORD const code = ::GetLastError();
        if (handle != INVALID_HANDLE_VALUE) {
            file = reinterpret_cast<std::intptr_t>(handle);
            temporary = candidate;
            if (watch) {
                watch->created(temporary);
            }
            return Status::success();
        }
        if (watch) {
            watch->gone();
        }
        if (code == ERROR_PATH_NOT_FOUND) {
            return Error{ErrorCode::WriteFailed, shown, "Der Ordner existiert nicht"};
        }
        if (code != ERROR_FILE_EXISTS) {
            return failure(static_cast<int>(code));
        }
    }
    return failure(ERROR_FILE_EXISTS);
}

Status AtomicFile::write(std::string_view bytes) {
    if (failedWith != 0) {
        return failure(failedWith);
    }
    while (!bytes.empty()) {
        auto const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), chunk, &written, nullptr)) {
            failedWith = static_cast<int>(::GetLastError());
            return failure(failedWith);
        }
        bytes.remove_prefix(written);
    }
    return Status::success();
}

Status AtomicFile::commit() {
    if (failedWith != 0) {
        discard();
        return failure(failedWith);
    }
    DWORD code = 0;
    // A device or a pipe keeps nothing to flush; a pipe would wait for its reader.
    if (!direct && !::FlushFileBuffers(handleOf(file))) {
        code = ::GetLastError();
    }
    ::CloseHandle(handleOf(std::exchange(file, -1)));
    if (code == 0 && !direct) {
        // The new file is not hidden; the old one's attributes are its own.
        ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::MoveFileExW(temporary.c_str(), resolved.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            code = ::GetLastError();
        }
    }
    if (code != 0) {
        discard();
        return failure(static_cast<int>(code));
    }
    temporary.clear();
    if (watch) {
        watch->gone();
    }
    return Status::success();
}

void AtomicFile::discard() {
    if (file != -1) {
        ::CloseHandle(handleOf(std::exchange(file, -1)));
    }
    if (!temporary.empty()) {
        ::DeleteFileW(temporary.c_str());
        temporary.clear();
        if (watch) {
            watch->gone();
        }
    }
}

}  // namespace lumvex
