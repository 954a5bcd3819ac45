#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "app/open_command.h"

namespace lumvex::testing {

// `CommonDialog1` that picks a given file without asking anybody.
class FixedFileDialog final : public FileDialog {
  public:
    explicit FixedFileDialog(std::filesystem::path path) : path(std::move(path)) {}
    std::optional<std::filesystem::path> chooseFile() override { return path; }

    std::filesystem::path path;
};

}  // namespace lumvex::testing
