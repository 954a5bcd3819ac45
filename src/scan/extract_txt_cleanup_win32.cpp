#include <windows.h>

#include <optional>

#include "base/trash.h"
#include "base/unique_handle_win32.h"
#include "io/input_file.h"
#include "scan/extract_txt_cleanup.h"

namespace lumvex {
namespace {

constexpr wchar_t kExtractTxtWide[] = L"Extract.txt";

// What identifies a file however its path is spelled: its volume and its index there.
struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identify(const wchar_t* path) {
    // No access rights are asked for: reading the identity needs none, and it works
    // on files that others hold open.
    UniqueHandle handle(::CreateFileW(path, 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Like a directory search for the name that does not list hidden or system files or
// folders: true only for a plain, visible file.
bool searchFindsExtractTxt() {
    WIN32_FIND_DATAW found{};
    UniqueFindHandle search(::FindFirstFileW(kExtractTxtWide, &found));
    if (!search.valid()) {
        return false;
    }
    DWORD constexpr kNotListed =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    return (found.dwFileAttributes & kNotListed) == 0;
}

}  // namespace

Status removeExtractTxt(const std::filesystem::path& input) {
    if (!searchFindsExtractTxt()) {
        return Status::success();
    }
    auto const stale = identify(kExtractTxtWide);
    if (stale && !input.empty() && identify(input.c_str()) == stale) {
        return Status::success();  // the user picked this very file: it is read, not deleted
    }
    if (moveToTrash(kExtractTxtWide)) {
        return Status::success();
    }
    // The shell's reasons are its own codes; deleting tells the system's, if it fails too.
    if (!::DeleteFileW(kExtractTxtWide)) {
        DWORD const code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return Status::success();  // gone in the meantime
        }
        std::error_code ignored;
        auto const where = std::filesystem::current_path(ignored) / kExtractTxt;
        return Error{ErrorCode::CleanupFailed, displayPath(where),
                     describeSystemError(static_cast<int>(code))};
    }
    return Status::success();
}

}  // namespace lumvex
