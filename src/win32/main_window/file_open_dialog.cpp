#include "win32/main_window/file_open_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace lumvex {
namespace {

// Room for the longest path the platform allows, not MAX_PATH.
constexpr DWORD kLongestPath = 32768;

}  // namespace

std::optional<std::filesystem::path> FileOpenDialog::chooseFile() {
    std::vector<wchar_t> name(kLongestPath, L'\0');
    std::copy_n(confirmed.begin(), std::min<std::size_t>(confirmed.size(), kLongestPath - 1),
                name.begin());
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFile = name.data();
    request.nMaxFile = kLongestPath;
    // No filter, title, folder or extension: the platform's defaults. The read-only box
    // is hidden because the file is only ever read.
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&request)) {
        return std::nullopt;  // cancelled, or the dialog could not be shown
    }
    confirmed.assign(name.data());
    return std::filesystem::path(confirmed);
}

}  // namespace lumvex
