/*
 * Windows tests for removeExtractTxt, which clears a stale Extract.txt from the current directory
 * before a scan. They check the following: only a file with no hidden or system attribute is
 * removed, the removal goes to the Recycle Bin where the volume has one, a folder of that name or
 * a path naming the input itself is left alone, and a file held open elsewhere yields a
 * CleanupFailed error naming the file and the reason. Each test makes a fresh TempFolder current
 * through CurrentDirectory, because that is where the function looks.
 */
#include <windows.h>
//
#include <shellapi.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "base/unique_handle_win32.h"
#include "scan/extract_txt_cleanup.h"
#include "temp_folder.h"

namespace lumvex {
namespace {

using testing::CurrentDirectory;
using testing::TempFolder;

// Written as the stale file; its size is also the least growth the Recycle Bin test expects.
constexpr std::array<std::uint8_t, 3> kStale = {'o', 'l', 'd'};

// Succeeds only if the set call works and every requested bit other than NORMAL reads back. Asking
// for HIDDEN on a file system that drops it returns false. For NORMAL, wanted is 0, so any
// successful set passes.
bool setAttributes(const std::filesystem::path& path, DWORD attributes) {
    // NORMAL stands for "none" and is never read back.
    DWORD const wanted = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    return ::SetFileAttributesW(path.c_str(), attributes) &&
           (::GetFileAttributesW(path.c_str()) & wanted) == wanted;
}

TEST(RemoveExtractTxt, DeletesOnlyAPlainVisibleFile) {
    struct AttributeCase {
        const char* name;
        DWORD attributes;
        bool deleted;
    };
    // Only the plain file is removed. Hidden and system files are kept, yet the call still reports
    // success for them.
    std::array<AttributeCase, 3> const cases = {{
        {"plain", FILE_ATTRIBUTE_NORMAL, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"system", FILE_ATTRIBUTE_SYSTEM, false},
    }};
    for (auto const& c : cases) {
        TempFolder folder;
        auto const stale = folder.write(L"Extract.txt", kStale);
        if (!setAttributes(stale, c.attributes)) {
            // GTEST_SKIP returns from the test, so the cases after an unsupported attribute do not
            // run.
            GTEST_SKIP() << "this file system keeps no " << c.name << " attribute";
        }
        CurrentDirectory here(folder.path());
        EXPECT_TRUE(removeExtractTxt(folder.path() / L"input.bin")) << c.name;
        EXPECT_EQ(!std::filesystem::exists(stale), c.deleted) << c.name;
    }
}

// Returns the item count and byte size of the Recycle Bin for the folder's drive, or nullopt if
// the query fails. cbSize must hold the struct size before the call.
std::optional<SHQUERYRBINFO> recycleBin(const std::filesystem::path& folder) {
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    if (FAILED(::SHQueryRecycleBinW(folder.c_str(), &bin))) {
        return std::nullopt;
    }
    return bin;
}

// Into the Recycle Bin where the folder's volume has one (Wine keeps it in the desktop's
// trash), deleted where it has none.
TEST(RemoveExtractTxt, MovesTheFileToTheRecycleBin) {
    TempFolder folder;
    CurrentDirectory here(folder.path());
    auto const stale = folder.write(L"Extract.txt", kStale);
    auto const before = recycleBin(folder.path());
    ASSERT_TRUE(removeExtractTxt(L"input.bin"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    auto const after = recycleBin(folder.path());
    // If either query fails, the test only checks that the file is gone.
    if (before && after) {
        // Other tests may fill the bin meanwhile; this one adds at least its own file.
        EXPECT_GE(after->i64NumItems, before->i64NumItems + 1);
        EXPECT_GE(after->i64Size, before->i64Size + static_cast<LONGLONG>(kStale.size()));
    }
}

TEST(RemoveExtractTxt, LeavesFoldersAndTheChosenInputAlone) {
    TempFolder folder;
    CurrentDirectory here(folder.path());
    // A folder named Extract.txt is not a stale file; the call must succeed and keep it.
    std::filesystem::create_directory(folder.path() / L"Extract.txt");
    EXPECT_TRUE(removeExtractTxt(L"input.bin"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / L"Extract.txt"));
    std::filesystem::remove(folder.path() / L"Extract.txt");

    auto const stale = folder.write(L"Extract.txt", kStale);
    // The same file, spelled another way: full path in other letter case.
    auto const chosen = folder.path() / L"EXTRACT.TXT";
    // The input names the stale file itself, so it is spared and the call still succeeds.
    EXPECT_TRUE(removeExtractTxt(chosen));
    EXPECT_TRUE(std::filesystem::exists(stale));
    EXPECT_TRUE(removeExtractTxt(L"."));  // nothing to spare: the folder is not the file
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(removeExtractTxt(L"input.bin")) << "nothing there is no failure";
}

TEST(RemoveExtractTxt, ReportsAFileThatCannotBeDeleted) {
    TempFolder folder;
    CurrentDirectory here(folder.path());
    auto const stale = folder.write(L"Extract.txt", kStale);
    // Sharing only reads denies delete access to others while this handle is open, so the removal
    // fails.
    UniqueHandle holder(::CreateFileW(stale.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.valid());
    auto const status = removeExtractTxt(L"input.bin");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().code, ErrorCode::CleanupFailed);
    // The reported file is the full path of the stale file, compared as paths rather than as
    // strings.
    EXPECT_EQ(std::filesystem::path(status.error().file), stale);
    EXPECT_EQ(status.error().reason, "Die Datei wird von einem anderen Programm verwendet");
    EXPECT_TRUE(std::filesystem::exists(stale));
}

}  // namespace
}  // namespace lumvex
