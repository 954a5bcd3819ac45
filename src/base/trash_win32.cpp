#include <windows.h>
//
#include <shellapi.h>

#include <string>

#include "base/trash.h"

namespace lumvex {

bool moveToTrash(const std::filesystem::path& file) {
    std::error_code failed;
    auto const full = std::filesystem::absolute(file, failed);
    if (failed) {
        return false;
    }
    // A list of names, each ended by a NUL, the list by another; with undo, the shell
    // moves the file to the Recycle Bin, and asks nothing and shows nothing.
    std::wstring names = full.native();
    names.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = names.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NO_UI;
    if (::SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) {
        return false;
    }
    return ::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace lumvex
