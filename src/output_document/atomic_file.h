#pragma once

#include <filesystem>
#include <string_view>

#include "shared/error.h"

namespace lumvex {

// Writes `bytes` to `path` through a temporary file beside it that replaces the old
// file only once everything is on disk: a failed save (a full disk included) leaves the
// earlier file as it was.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumvex
