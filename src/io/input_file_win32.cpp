#include <windows.h>

#include <algorithm>
#include <limits>

#include "base/unique_handle_win32.h"
#include "io/input_file.h"

namespace lumvex {
namespace {

class Win32File final : public ByteSource {
  public:
    Win32File(UniqueHandle handle, std::int64_t size, std::string name)
        : file(std::move(handle)), size(size), name(std::move(name)) {}

    std::int64_t length() const override { return size; }

    Status seek(std::int64_t offset) override {
        LARGE_INTEGER to{};
        to.QuadPart = offset;
        if (!::SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN)) {
            return failure();
        }
        return Status::success();
    }

    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        // ReadFile takes a 32-bit count; the scan's blocks are far smaller anyway.
        auto const wanted = static_cast<DWORD>(
            std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), wanted, &got, nullptr)) {
            count = 0;
            return failure();
        }
        count = got;
        return Status::success();
    }

  private:
    Error failure() const {
        return Error{ErrorCode::ReadFailed, name,
                     describeSystemError(static_cast<int>(::GetLastError()))};
    }

    UniqueHandle file;
    std::int64_t size;
    std::string name;
};

bool isFolder(const std::filesystem::path& path) {
    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OpenedFile openInputFile(const std::filesystem::path& path) {
    auto const name = displayPath(path);
    if (path.empty()) {
        return {nullptr, Error{ErrorCode::OpenFailed, name, "Es wurde kein Dateiname angegeben"}};
    }
    // Reading only, and letting other programs go on reading, writing and even deleting:
    // the scan must never stand in the way of the file's owner.
    UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) {
        DWORD const code = ::GetLastError();
        // Opening a folder as a file fails with "access denied"; say what it really is.
        if (isFolder(path)) {
            return {nullptr, Error{ErrorCode::IsFolder, name, {}}};
        }
        return {nullptr,
                Error{ErrorCode::OpenFailed, name, describeSystemError(static_cast<int>(code))}};
    }
    // Consoles, printers and pipes ("CON", "NUL", "\\.\pipe\...") are no files to scan.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        return {nullptr, Error{ErrorCode::NotRegularFile, name, {}}};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.get(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {nullptr, Error{ErrorCode::IsFolder, name, {}}};
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.get(), &size)) {
        // Volumes and raw disks are "disk" handles too, but have no file size.
        return {nullptr, Error{ErrorCode::NotRegularFile, name, {}}};
    }
    return {std::make_unique<Win32File>(std::move(handle), size.QuadPart, name), Status::success()};
}

}  // namespace lumvex
