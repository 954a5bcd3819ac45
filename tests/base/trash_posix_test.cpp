/*
 * Tests moveToTrash with the home trash of the freedesktop trash layout. The file goes to
 * Trash/files and gets a .trashinfo record in Trash/info. When no usable trash location exists,
 * the call returns false and leaves the file in place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "base/trash.h"
#include "scoped_environment.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The home trash, on the same volume as the files here.
TEST(Trash, MovesTheFileToTheHomeTrashWithWhereItCameFrom) {
    TempDir dir;
    // Puts the trash at dir/data/Trash, on the same volume as the test files. The relative paths
    // below resolve inside dir, as the expected Path line shows.
    ScopedEnvironment data("XDG_DATA_HOME", (dir.path() / "data").string());
    fs::create_directory("a b\u00FC");
    auto const file = dir.write("a b\u00FC/Extract.txt", "old");

    ASSERT_TRUE(moveToTrash(file));
    EXPECT_FALSE(fs::exists(file));
    auto const trash = dir.path() / "data" / "Trash";
    EXPECT_EQ(readFile(trash / "files" / "Extract.txt"), "old");
    // The trash folder is created with owner-only permissions.
    EXPECT_EQ(fs::status(trash).permissions(), fs::perms::owner_all) << "private to the user";
    auto const info = readFile(trash / "info" / "Extract.txt.trashinfo");
    // The Path entry is percent-encoded: the space becomes %20 and ü becomes its UTF-8 bytes
    // %C3%BC.
    std::string const where = (dir.path() / "a%20b%C3%BC" / "Extract.txt").string();
    std::string const head = "[Trash Info]\nPath=" + where + "\nDeletionDate=";
    ASSERT_TRUE(info.starts_with(head)) << info;
    // DeletionDate is local time with no zone and ends the file with a newline.
    std::regex const date(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n)");
    EXPECT_TRUE(std::regex_match(info.substr(head.size()), date)) << info;

    // The same name again, and again: numbered before the extension, nothing overwritten.
    for (auto const* name : {"Extract.2.txt", "Extract.3.txt"}) {
        // Each new file holds its expected trash name as its content, so reading it back shows
        // which name it landed under.
        dir.write("a b\u00FC/Extract.txt", name);
        ASSERT_TRUE(moveToTrash(file));
        EXPECT_EQ(readFile(trash / "files" / name), name);
        EXPECT_TRUE(fs::exists(trash / "info" / (std::string(name) + ".trashinfo")));
    }
    EXPECT_EQ(readFile(trash / "files" / "Extract.txt"), "old");
}

// No trash to be had for a file on the home volume: it stays where it is.
TEST(Trash, WithoutATrashTheFileStays) {
    TempDir dir;
    auto const file = dir.write("Extract.txt", "old");
    auto const blocker = dir.write("not-a-folder", "x");
    struct Row {
        const char* name;
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
    };
    // Each row makes the trash unusable: the data home lies under a regular file, HOME lies under
    // a file, or both variables are left unset.
    Row const rows[] = {
        {"data home inside a file", (blocker / "data").string(), std::nullopt},
        {"home inside a file", std::nullopt, blocker.string()},
        {"neither set", std::nullopt, std::nullopt},
    };
    for (auto const& row : rows) {
        ScopedEnvironment data("XDG_DATA_HOME", row.dataHome);
        ScopedEnvironment home("HOME", row.home);
        EXPECT_FALSE(moveToTrash(file)) << row.name;
        EXPECT_EQ(readFile(file), "old") << row.name;
    }
}

}  // namespace
}  // namespace lumvex::testing
