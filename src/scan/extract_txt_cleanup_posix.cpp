#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/trash.h"
#include "io/input_file.h"
#include "scan/extract_txt_cleanup.h"

namespace lumvex {

Status removeExtractTxt(const std::filesystem::path& input) {
    struct stat stale {};
    if (::stat(kExtractTxt, &stale) != 0 || !S_ISREG(stale.st_mode)) {
        return Status::success();  // nothing there, or a folder: the search finds no file
    }
    struct stat chosen {};
    if (!input.empty() && ::stat(input.c_str(), &chosen) == 0 && chosen.st_dev == stale.st_dev &&
        chosen.st_ino == stale.st_ino) {
        return Status::success();  // the user picked this very file: it is read, not deleted
    }
    if (moveToTrash(kExtractTxt)) {
        return Status::success();
    }
    if (::unlink(kExtractTxt) != 0 && errno != ENOENT) {
        int const code = errno;
        std::error_code ignored;
        auto const where = std::filesystem::current_path(ignored) / kExtractTxt;
        return Error{ErrorCode::CleanupFailed, displayPath(where), describeSystemError(code)};
    }
    return Status::success();
}

}  // namespace lumvex
