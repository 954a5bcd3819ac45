#pragma once

#include <windows.h>

#include <string>

#include "app/open_command.h"

namespace lumvex {

// `CommonDialog1`: the platform's open-file dialog, modal to the window. It offers every
// file, takes exactly one that exists, and opens with the path confirmed last.
class FileOpenDialog final : public FileDialog {
  public:
    explicit FileOpenDialog(HWND owner) : owner(owner) {}
    std::optional<std::filesystem::path> chooseFile() override;

    // "FileName": the path confirmed last, kept from one run to the next.
    const std::wstring& fileName() const { return confirmed; }

  private:
    HWND owner;
    std::wstring confirmed;
};

}  // namespace lumvex
