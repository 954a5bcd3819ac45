#pragma once

#include <string>
#include <utility>

namespace lumvex {

enum class ErrorCode {
    OpenFailed,      // the input file could not be opened
    IsFolder,        // the input names a folder
    NotRegularFile,  // the input names a device, pipe or socket
    ReadFailed,      // a read of the input failed halfway
    CleanupFailed,   // "Extract.txt" could not be deleted
    DocumentFailed,  // the output document refused a call
    WriteFailed,     // an output file could not be written
};

// A failure that reaches the user: what went wrong, with which file, and why.
// `file` and `reason` are UTF-8; `reason` is a German phrase such as "Zugriff verweigert".
struct Error {
    ErrorCode code;
    std::string file;
    std::string reason;

    // The whole German sentence shown to the user.
    std::string message() const;
};

// The German phrase for an errno value (POSIX) or a Win32 error code (Windows).
std::string describeSystemError(int code);

// Success, or the error that ended an operation.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : failure(std::move(error)), failed(true) {}  // NOLINT: implicit on purpose

    static Status success() { return {}; }
    bool ok() const { return !failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return failure; }

  private:
    Error failure{};
    bool failed = false;
};

}  // namespace lumvex
