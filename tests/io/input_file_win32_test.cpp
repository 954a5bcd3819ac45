/*
 * Windows tests of openInputFile. One test covers the paths it must refuse, each with its error
 * code and reason text. Another reads bytes after a seek, including a seek past the end. The last
 * covers which sharing modes it tolerates from other handles and which it grants them. Each test
 * works in its own TempFolder, and results are checked through the returned status and file
 * pointer.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "base/unique_handle_win32.h"
#include "io/input_file.h"
#include "temp_folder.h"

namespace lumvex {
namespace {

using testing::TempFolder;

// The bytes include a zero, 0xFF and a CR LF pair, so a read must return raw bytes with no text
// handling.
constexpr std::array<std::uint8_t, 5> kBytes = {'a', 0, 0xFF, '\r', '\n'};

TEST(OpenInputFile, RefusesWhatIsNoReadableFileWithTheReason) {
    struct RefusedCase {
        const char* name;
        std::filesystem::path path;
        ErrorCode code;
        const char* reason;
    };
    TempFolder folder;
    // An empty name, a missing file and a missing folder each give OpenFailed with their own
    // reason. A folder and the NUL device get codes of their own and an empty reason.
    std::vector<RefusedCase> const cases = {
        {"no name", L"", ErrorCode::OpenFailed, "Es wurde kein Dateiname angegeben"},
        {"missing file", folder.path() / L"missing.bin", ErrorCode::OpenFailed,
         "Datei nicht gefunden"},
        {"missing folder", folder.path() / L"nowhere" / L"x.bin", ErrorCode::OpenFailed,
         "Pfad nicht gefunden"},
        {"a folder", folder.path(), ErrorCode::IsFolder, ""},
        {"the NUL device", L"NUL", ErrorCode::NotRegularFile, ""},
    };
    for (auto const& c : cases) {
        auto const opened = openInputFile(c.path);
        ASSERT_FALSE(opened.status) << c.name;
        EXPECT_EQ(opened.file, nullptr) << c.name;
        EXPECT_EQ(opened.status.error().code, c.code) << c.name;
        EXPECT_EQ(opened.status.error().reason, c.reason) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / L"missing.bin")) << "nothing is created";
}

TEST(OpenInputFile, ReadsTheBytesAndTheirCountAndSeeksPastTheEnd) {
    TempFolder folder;
    // Five bytes are written, so the expected length is 5.
    auto const path = folder.write(L"b\u00E4ume.bin", kBytes);  // a name outside ASCII
    auto const opened = openInputFile(path);
    ASSERT_TRUE(opened.status) << opened.status.error().message();
    EXPECT_EQ(opened.file->length(), 5);
    std::array<std::uint8_t, 8> buffer{};
    std::size_t count = 0;
    // After a seek to 1, a read into the 8-byte buffer returns only the 4 bytes left, so count is
    // 4.
    ASSERT_TRUE(opened.file->seek(1));
    ASSERT_TRUE(opened.file->read(buffer, count));
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(std::equal(kBytes.begin() + 1, kBytes.end(), buffer.begin()));
    // A seek past the end succeeds, and the read there also succeeds, with a count of 0.
    ASSERT_TRUE(opened.file->seek(100));
    ASSERT_TRUE(opened.file->read(buffer, count));
    EXPECT_EQ(count, 0u);
}

TEST(OpenInputFile, SharesTheFileWithOtherProgramsButNotWithAnExclusiveOwner) {
    TempFolder folder;
    auto const path = folder.write(L"shared.bin", kBytes);
    {
        // Another program writing to the file does not keep us from reading it...
        UniqueHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        // The writer already holds write access and shares only reading, so this open succeeds
        // only if openInputFile asks for read access alone and shares writing.
        ASSERT_TRUE(writer.valid());
        EXPECT_TRUE(openInputFile(path).status);
    }
    {
        // ...and while we read it, others may still rename or delete it.
        auto const opened = openInputFile(path);
        ASSERT_TRUE(opened.status);
        // This open requests read, write and delete access, so it succeeds only while
        // openInputFile's handle shares all three.
        UniqueHandle other(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(other.valid());
    }
    // The earlier handles are closed by their scopes. Share mode 0 then lets no other open in, so
    // openInputFile must fail with the in-use reason.
    UniqueHandle exclusive(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(exclusive.valid());
    auto const refused = openInputFile(path);
    ASSERT_FALSE(refused.status);
    EXPECT_EQ(refused.status.error().reason, "Die Datei wird von einem anderen Programm verwendet");
}

}  // namespace
}  // namespace lumvex
