#pragma once

#include <string>
#include <string_view>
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
    SameAsInput,     // the output would overwrite the input while it is read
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

// The German phrase for an errno value (POSIX) or a Win32 error code (Windows);
// "Systemfehler N" for a code without a German text of ours, never the system's English.
std::string describeSystemError(int code);

// A file name as it may appear in a message: control characters, characters that turn
// the direction of text, and bytes that are not UTF-8 are spelled as escapes, so that a
// name can neither steer a terminal nor hide what it is.
std::string printableName(std::string_view name);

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
