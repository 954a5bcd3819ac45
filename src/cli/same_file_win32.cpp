/*
 * Windows side: a file is known by its volume serial number and 64-bit file index, read through a
 * handle opened only for that. holdClosedStandardDescriptors does nothing here.
 */
#include <windows.h>

#include "cli/same_file.h"

namespace lumvex::cli {
namespace {

bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info);
}

bool identify(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks only for attributes. The share flags let a file that is already open elsewhere
    // be opened. FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too.
    HANDLE const handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool const known = identify(handle, info);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    return known;
}

bool same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return identify(first, a) && identify(second, b) && same(a, b);
}

bool standardOutputIs(const std::filesystem::path& path) {
    HANDLE const out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // GetStdHandle gives null when no standard output is attached. Only disk files can match, so a
    // console or pipe gives false.
    return out != nullptr && ::GetFileType(out) == FILE_TYPE_DISK && identify(out, a) &&
           identify(path, b) && same(a, b);
}

void holdClosedStandardDescriptors() {}

}  // namespace lumvex::cli
