// The command line tool as a user runs it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "base/atomic_file.h"
#include "file_bytes.h"
#include "temp_dir.h"

namespace lumvex::testing {
namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the tool through the shell with the arguments spliced in unquoted, so a shell splits them
// into words; standard output and error go to tool.out and tool.err in the current folder and are
// read back from there.
ToolRun runTool(const std::string& arguments) {
    auto const command =
        std::string(LUMVEX_EXTRACT_TOOL) + " " + arguments + " >tool.out 2>tool.err";
    int const status = std::system(command.c_str());
    return {WEXITSTATUS(status), fileBytes("tool.out"), fileBytes("tool.err")};
}

// A 1536-byte header of 'H', then text with two control bytes, two bytes above 0x7F and CR LF,
// then a NUL and a tail; the NUL is appended as its own one-character string, since a literal
// would end at it.
std::string bytes() {
    std::string data(1536, 'H');
    data += std::string("Text\x01\x02\xe4\x80\r\n", 10) + std::string(1, '\0') + "Rest";
    return data;
}

TEST(ExtractTool, WritesTheKeptCharactersInEitherEncoding) {
    TempDir dir;
    dir.write("in.bin", bytes());
    struct Case {
        const char* arguments;
        std::string expected;
    };
    for (auto const& c : {
             // Defaults drop the header, the control bytes and everything from the NUL on, and
             // write UTF-8, so each high byte becomes a longer sequence; under ansi they pass
             // through unchanged, --all-bytes keeps the control bytes, --keep-footer adds the tail
             // without the NUL, --keep-header keeps the header.
             Case{"in.bin", "Text\xc3\xa4\xe2\x82\xac\r\n"},
             Case{"--encoding ansi in.bin", "Text\xe4\x80\r\n"},
             Case{"--encoding ansi --all-bytes in.bin",
                  std::string("Text\x01\x02\xe4\x80\r\n", 10)},
             Case{"--encoding ansi --keep-footer in.bin", "Text\xe4\x80\r\nRest"},
             Case{"--encoding ansi --keep-header in.bin",
                  std::string(1536, 'H') + "Text\xe4\x80\r\n"},
         }) {
        auto const run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

TEST(ExtractTool, OutputFileIsWrittenWhole) {
    TempDir dir;
    dir.write("in.bin", bytes());
    auto const run = runTool("--encoding ansi -o result.txt in.bin");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fileBytes("result.txt"), "Text\xe4\x80\r\n");
    // Four entries are in.bin, result.txt, tool.out and tool.err, so no temporary file is left
    // beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4)
        << "in.bin, result.txt and the captured streams, no temporary file";
}

TEST(ExtractTool, ErrorsAndUsage) {
    TempDir dir;
    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 1 stands for a file that cannot be used, 2 for a wrong call; the German messages
    // are matched as substrings.
    for (auto const& c : {
             Case{"fehlt.bin", 1,
                  "Die Datei \u201Efehlt.bin\u201C konnte nicht ge\u00F6ffnet werden"},
             Case{".", 1, "ist ein Ordner"},
             Case{"--encoding ebcdic x", 2, "Unbekannte Kodierung"},
             Case{"", 2, "keine Datei"},
         }) {
        auto const run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    auto const help = runTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Aufruf: lumvex-extract"), std::string::npos);
    auto const english = runTool("--help=en");
    EXPECT_EQ(english.exitCode, 0);
    // Comparing the position with 0 requires the English usage line at the very start of the
    // output.
    EXPECT_EQ(english.out.find("Usage: lumvex-extract"), 0u) << english.out;
}

// Each 16-bit unit is written low byte first: 'G' (0x0047) becomes 0x47 0x00.
std::string utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(ExtractTool, RecoverWritesRunsOfBothWidthsInEitherEncoding) {
    TempDir dir;
    dir.write("doc.bin", std::string(3000, '\0') + utf16(u"Grüße aus Łódź\rund Ελλάδα") +
                             std::string(5, '\0') + "alte Bytes\x01");
    auto const utf8 = runTool("--recover doc.bin");
    EXPECT_EQ(utf8.exitCode, 0) << utf8.err;
    // The CR comes out as a line break, each run ends with one, and the control byte after "alte
    // Bytes" ends that run without being written.
    EXPECT_EQ(utf8.out, "Grüße aus Łódź\nund Ελλάδα\nalte Bytes\n");
    EXPECT_EQ(utf8.err, "");
    auto const ansi = runTool("--recover --encoding ansi doc.bin");
    EXPECT_EQ(ansi.exitCode, 0) << ansi.err;
    EXPECT_EQ(ansi.out,
              "Gr\xfc\xdf"
              "e aus ?\xf3"
              "d?\nund ??????\nalte Bytes\n");
    // Eight characters have no ANSI form and come out as '?': the Ł and ź of "Łódź" and the six
    // Greek letters, while ü, ß and ó stay single bytes.
    EXPECT_NE(ansi.err.find("8 Zeichen gibt es in der ANSI-Codepage nicht"), std::string::npos)
        << ansi.err;
    auto const usage = runTool("--recover --keep-footer doc.bin");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out, "");
}

// The scan's defaults read nothing of a file that keeps 16-bit text: the tool says why.
TEST(ExtractTool, EmptyOrEarlyEndedOutputComesWithAHint) {
    TempDir dir;
    // 'W' sits at offset 1536 right after the header, and the first UTF-16 unit puts a NUL at
    // offset 1538, reported one-based as "1.539" with a German thousands dot; the default scan
    // ends there.
    dir.write("word.bin",
              std::string(1536, 'h') + "W" + utf16(u"ord text") + std::string(20000, 'x'));
    // 100 bytes lie wholly inside the 1536-byte header, so the default output is empty.
    dir.write("short.bin", std::string(100, 'h'));
    for (auto const* file : {"word.bin", "short.bin"}) {
        auto const run = runTool(file);
        EXPECT_EQ(run.exitCode, 0) << file;
        for (auto const* part : {"Hinweis", "--keep-footer", "--recover"}) {
            EXPECT_NE(run.err.find(part), std::string::npos) << file << ": " << run.err;
        }
    }
    EXPECT_NE(runTool("word.bin").err.find("NUL-Byte an Position 1.539"), std::string::npos);
    EXPECT_EQ(runTool("--keep-footer word.bin").err, "");
}

// A full disk is simulated with a file size limit, in a child process.
TEST(AtomicFile, FailedWriteLeavesTheEarlierFileIntact) {
    TempDir dir;
    dir.write("ziel.txt", "alt");
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child, so the failure reaches commit.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool reported = false;
        {
            AtomicFile file("ziel.txt");
            // The child ends with _exit and its own codes (2 open failed, 1 commit not reported as
            // expected, 0 as expected), so the forked copy's test machinery never runs a second
            // time.
            if (!file.open().ok()) {
                ::_exit(2);
            }
            std::string const block(4096, 'x');
            // Whether the write itself fails depends on buffering; the commit must fail.
            (void)file.write(block);
            auto const committed = file.commit();
            reported = !committed.ok() && committed.error().code == ErrorCode::WriteFailed &&
                       committed.error().message().find("ziel.txt") != std::string::npos;
        }
        ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fileBytes("ziel.txt"), "alt");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file is left behind";
}

// A worker that gives up drops the writer: the earlier file stays and nothing is left.
TEST(AtomicFile, DroppedWithoutCommitLeavesTheEarlierFileAndTellsTheWatch) {
    struct Watch final : TemporaryFileWatch {
        void creating() override { events.push_back("creating"); }
        void created(const std::filesystem::path& temporary) override {
            // Only the first eight characters, the ".lumvex-" prefix, are kept, so the expected
            // events do not depend on the rest of the name.
            events.push_back("created " + temporary.filename().string().substr(0, 8));
            EXPECT_TRUE(std::filesystem::exists(temporary));
        }
        void gone() override { events.push_back("gone"); }
        std::vector<std::string> events;
    };
    TempDir dir;
    dir.write("ziel.txt", "alt");
    // Both passes expect the same three events: "gone" is heard whether the temporary was removed
    // on drop or renamed by commit.
    for (bool const commit : {false, true}) {
        Watch watch;
        {
            AtomicFile file("ziel.txt", &watch);
            ASSERT_TRUE(file.open().ok());
            ASSERT_TRUE(file.write("neu").ok());
            if (commit) {
                ASSERT_TRUE(file.commit().ok());
            }
        }
        EXPECT_EQ(watch.events, (std::vector<std::string>{"creating", "created .lumvex-", "gone"}));
        EXPECT_EQ(fileBytes("ziel.txt"), commit ? "neu" : "alt");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

}  // namespace
}  // namespace lumvex::testing
