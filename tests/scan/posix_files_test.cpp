// File system cases that need POSIX calls to set up: rights, devices, links, files
// that change while they are read, and files beyond 2 GiB.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "scan/extract_txt_cleanup.h"
#include "scan_harness.h"
#include "scoped_environment.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

// Runs `check` in a child process without root's power to ignore file rights, so
// these cases test the same thing whether the suite runs as root (as in CI) or not.
template <typename Check>
void expectAsUnprivilegedUser(Check check) {
    // The child exits with 0 if the check passes, 1 if it fails and 2 if root rights cannot be
    // dropped. _exit skips the test framework's teardown in the child, and the parent sees only
    // the exit code.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid gives up root the process can no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed in the unprivileged child";
}

// A failed expectation inside the child cannot reach the parent, so the mismatch is printed to
// stderr for the log.
bool contains(const std::string& text, const char* part) {
    if (text.find(part) != std::string::npos) {
        return true;
    }
    std::fprintf(stderr, "\"%s\" lacks \"%s\"\n", text.c_str(), part);
    return false;
}

TEST(PosixFiles, FileWithoutReadRightIsAccessDenied) {
    TempDir dir;
    auto const file = dir.write("geheim.bin", "x");
    // With no rights at all, only a process that ignores rights could open the file, so the scan
    // runs in the unprivileged child.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    expectAsUnprivilegedUser([&] {
        ScanHarness scan;
        auto const result = scan.run(file);
        return !result.status.ok() && scan.document.revealCalls == 0 &&
               contains(result.status.error().message(), "Zugriff verweigert") &&
               contains(result.status.error().message(), "geheim.bin");
    });
}

TEST(PosixFiles, DevicesAndPipesAreRefusedBeforeReading) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // Reading /dev/zero never ends, and opening a FIFO that has no writer blocks, so this loop
    // only finishes when both are refused by type.
    for (auto const* path : {"/dev/zero", "pipe"}) {
        ScanHarness scan;
        auto const result = scan.run(path);
        ASSERT_FALSE(result.status.ok()) << path;
        EXPECT_EQ(result.status.error().code, ErrorCode::NotRegularFile) << path;
    }
}

TEST(ExtractTxtCleanup, MovesTheStaleFileToTheTrashButNeverTheInput) {
    TempDir dir;
    auto const input = dir.write("eingabe.bin", "abc");
    dir.write("Extract.txt", "old");
    ScanHarness scan;
    scan.options = {false, true, true};
    {
        // The trash goes under dir/data only for this block, so the trashed copy can be found at
        // data/Trash/files below.
        ScopedEnvironment data("XDG_DATA_HOME", (dir.path() / "data").string());
        ASSERT_TRUE(scan.run(input).status.ok());
    }
    EXPECT_FALSE(std::filesystem::exists("Extract.txt"));
    std::ifstream trashed(dir.path() / "data/Trash/files/Extract.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trashed), {}), "old");
    EXPECT_EQ(scan.document.text, u"abc");

    // With no trash to be had, the file is deleted as before.
    dir.write("Extract.txt", "old");
    {
        // A path under a regular file cannot hold a trash folder, so the stale file falls back to
        // plain deletion.
        ScopedEnvironment data("XDG_DATA_HOME", (input / "not-a-folder").string());
        ASSERT_TRUE(removeExtractTxt(input).ok());
    }
    EXPECT_FALSE(std::filesystem::exists("Extract.txt"));

    // The input itself, however it is spelled, is read and left in place.
    dir.write("Extract.txt", "mine");
    std::filesystem::create_directory("sub");
    // The hard link and the symlink reach the same file under other names. Matching on the name
    // alone would not spare them, yet each must be read and left in place.
    std::filesystem::create_hard_link("Extract.txt", "sub/hard.txt");
    std::filesystem::create_symlink("../Extract.txt", "sub/link.txt");
    for (std::filesystem::path spelling :
         {"Extract.txt", "./Extract.txt", "sub/../Extract.txt", "sub/hard.txt", "sub/link.txt"}) {
        ScanHarness again;
        again.options = {false, true, true};
        auto const result = again.run(spelling);
        ASSERT_TRUE(result.status.ok()) << spelling;
        EXPECT_TRUE(std::filesystem::exists("Extract.txt")) << spelling;
        EXPECT_EQ(again.document.text, u"mine") << spelling;
    }
}

TEST(ExtractTxtCleanup, LeavesAFolderOfThatNameAlone) {
    TempDir dir;
    std::filesystem::create_directory("Extract.txt");
    EXPECT_TRUE(removeExtractTxt(dir.write("x.bin", "x")).ok());
    EXPECT_TRUE(std::filesystem::is_directory("Extract.txt"));
}

TEST(ExtractTxtCleanup, FailureToDeleteIsReportedAndNothingIsScanned) {
    TempDir dir;
    auto const input = dir.write("other.bin", "abc");
    std::filesystem::create_directory("locked");
    std::ofstream("locked/Extract.txt") << "x";
    // Without write rights on locked, its entries cannot be removed by an unprivileged user, so
    // the cleanup must fail there.
    std::filesystem::permissions(
        "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                      std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    expectAsUnprivilegedUser([&] {
        // The directory change happens only in the child; the parent's current directory stays the
        // same.
        std::filesystem::current_path("locked");
        ScanHarness scan;
        scan.options = {false, true, true};
        auto const result = scan.run(input);
        return !result.status.ok() && result.status.error().code == ErrorCode::CleanupFailed &&
               scan.document.text.empty() && scan.document.revealCalls == 0 &&
               contains(result.status.error().message(), "Extract.txt") &&
               contains(result.status.error().message(), "konnte nicht gel\u00F6scht werden");
    });
    // Write rights are given back so the folder and its file can be removed later.
    std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists("locked/Extract.txt"));
}

// The file changes inside an event pass, while the scan holds it open.
TEST(ChangingFile, GrowingAndShrinkingFilesEndCleanlyWithinTheBar) {
    struct Case {
        const char* name;
        std::size_t initialSize;
        std::size_t sizeAfterFirstPass;
    };
    // The file changes during pass 0, after the scan has opened it. The document ends with
    // sizeAfterFirstPass bytes, so the scan reads to the file's current end, not to the size it
    // saw at open. For example, the 100-byte file grows to 400 and all 400 bytes arrive, while the
    // progress bar stays within 0 to 100.
    for (auto const& c :
         {Case{"grows", 100, 400}, Case{"grows from empty", 0, 300}, Case{"shrinks", 5000, 200}}) {
        TempDir dir;
        auto const file = dir.write("changing.bin", std::string(c.initialSize, 'g'));
        ScanHarness scan;
        scan.options = {false, true, true};
        scan.pacing = ScanHarness::everyByte();
        scan.pacing.readBytes = 16;
        scan.onPump = [&](std::size_t pass, FixedOptions&) {
            if (pass == 0) {
                std::filesystem::resize_file(file, c.sizeAfterFirstPass);
                // Opening for both input and output does not truncate, so the new length from
                // resize_file stays and every byte is 'g'.
                std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary)
                    << std::string(c.sizeAfterFirstPass, 'g');
            }
            return PumpResult::Continue;
        };
        auto const result = scan.run(file);
        ASSERT_TRUE(result.status.ok()) << c.name;
        EXPECT_EQ(scan.document.text.size(), c.sizeAfterFirstPass) << c.name;
        for (auto value : scan.progressValues) {
            EXPECT_GE(value, 0) << c.name;
            EXPECT_LE(value, 100) << c.name;
        }
        EXPECT_EQ(scan.progressValues.back(), 0) << c.name;
        // A successful scan reveals the document exactly once, even when the file changed.
        EXPECT_EQ(scan.document.revealCalls, 1u) << c.name;
    }
}

// Positions past 2^31 need 64-bit positions and lengths.
TEST(LargeFile, SparseFileBeyondTwoGibibytes) {
    TempDir dir;
    // The size is 2^31 + 4096 = 2147487744 bytes. "Ende" fills the last 4 bytes at offset
    // 2147487740, and the rest reads as zeros, which the options drop, leaving only "Ende".
    std::int64_t const size = (std::int64_t{1} << 31) + 4096;
    auto const path = dir.path() / "sparse.bin";
    {
        int const fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "Ende", 4, size - 4), 4);
        ::close(fd);
    }
    ScanHarness scan;
    scan.options = {true, false, true};  // zeros are dropped, the scan runs to the end
    auto const result = scan.run(path);
    ASSERT_TRUE(result.status.ok()) << result.status.error().message();
    EXPECT_EQ(scan.document.text, u"Ende");
    std::int32_t previous = 0;
    // The loop leaves out the last value, because the bar is reset to 0 after the scan, as the
    // changing-file test checks. The earlier values must never fall and must reach 100.
    for (std::size_t i = 0; i + 1 < scan.progressValues.size(); ++i) {
        EXPECT_GE(scan.progressValues[i], previous);
        previous = scan.progressValues[i];
    }
    EXPECT_EQ(previous, 100);
}

}  // namespace
}  // namespace lumvex::testing
