#include "base/atomic_file.h"

namespace lumvex {

Status AtomicFile::failure(int code) const {
    auto const name = target.u8string();
    return Error{ErrorCode::WriteFailed, {name.begin(), name.end()}, describeSystemError(code)};
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFile file(path);
    if (auto status = file.open(); !status) {
        return status;
    }
    if (auto status = file.write(bytes); !status) {
        return status;
    }
    return file.commit();
}

}  // namespace lumvex
