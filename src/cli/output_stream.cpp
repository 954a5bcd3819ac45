/*
 * Standard output as an OutputStream: bytes go to stdout through stdio, and a failed write or
 * flush becomes a WriteFailed error carrying the system's description of errno.
 */
#include "cli/output_stream.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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
    // Bytes held in stdio's buffer only reach the descriptor here, so commit can fail even after
    // every write succeeded.
    if (std::fflush(stdout) != 0) {
        return Error{ErrorCode::WriteFailed, "Standardausgabe", describeSystemError(errno)};
    }
    return Status::success();
}

}  // namespace lumvex::cli
