// lumvex-extract.exe as a Windows user starts it: in a console, which it shares with the
// shell, told to write to devices, and stopped with Strg+C.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/unique_handle_win32.h"
#include "temp_folder.h"

namespace lumvex {
namespace {

using testing::TempFolder;

std::filesystem::path toolPath() {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / L"lumvex-extract.exe";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> temporaryFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().wstring().starts_with(L".lumvex-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The tool, started in this process's console, in `folder`. Its standard output goes to a
// file; standard error stays on the console, as in a shell.
class ToolProcess {
  public:
    ToolProcess(const std::vector<std::wstring>& arguments, const std::filesystem::path& folder)
        : outPath(folder / L"stdout.bin") {
        std::wstring command = L"\"" + toolPath().wstring() + L"\"";
        for (auto const& argument : arguments) {
            command += L" \"" + argument + L"\"";
        }
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        UniqueHandle out(::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                       CREATE_ALWAYS, 0, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out.get();
        startup.hStdError = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                          OPEN_EXISTING, 0, nullptr);
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             folder.c_str(), &startup, &started)) {
            process = UniqueHandle(started.hProcess);
            UniqueHandle const thread(started.hThread);
        }
        ::CloseHandle(startup.hStdError);
    }
    ~ToolProcess() {
        if (process.valid() && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process.get(), 99);
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool started() const { return process.valid(); }
    bool running() const { return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }

    // The exit code, or -1 if the tool did not end in time.
    long wait() {
        if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(process.get(), &code);
        return static_cast<long>(code);
    }
    std::string out() const { return readFile(outPath); }

  private:
    std::filesystem::path outPath;
    UniqueHandle process;
};

// Passes Strg+C on to the tool; this process only watches.
BOOL WINAPI ignoreControlEvents(DWORD) {
    return TRUE;
}

class ExtractToolOnWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Started without a console (as under a test runner), the tests make one of their own.
        if (::GetConsoleOutputCP() == 0) {
            ::FreeConsole();
            ::AllocConsole();
        }
        ::SetConsoleCtrlHandler(ignoreControlEvents, TRUE);
    }

    void SetUp() override {
        if (::GetConsoleOutputCP() == 0) {
            GTEST_SKIP() << "no console could be made here";
        }
        // Anything but UTF-8, which the tool switches to.
        ASSERT_TRUE(::SetConsoleOutputCP(437));
        codePage = ::GetConsoleOutputCP();
        ASSERT_NE(codePage, static_cast<UINT>(CP_UTF8));
    }

    // The console is the shell's: the tool leaves it as it found it.
    void expectConsoleAsBefore(const char* run) const {
        EXPECT_EQ(::GetConsoleOutputCP(), codePage) << run;
    }

    TempFolder folder;
    UINT codePage = 0;
};

TEST_F(ExtractToolOnWindows, SlashQuestionMarkShowsTheWindowsHelp) {
    ToolProcess slash({L"/?"}, folder.path());
    ASSERT_TRUE(slash.started());
    ASSERT_EQ(slash.wait(), 0);
    expectConsoleAsBefore("/?");
    ToolProcess dashes({L"--help"}, folder.path());
    ASSERT_EQ(dashes.wait(), 0);
    auto const help = slash.out();
    EXPECT_EQ(help, dashes.out());
    EXPECT_NE(help.find("/?"), std::string::npos);
    EXPECT_NE(help.find("Strg+C"), std::string::npos);
    for (auto const* posixOnly : {"SIGINT", "SIGTERM", "Signal", "Rechte"}) {
        EXPECT_EQ(help.find(posixOnly), std::string::npos) << posixOnly;
    }
}

TEST_F(ExtractToolOnWindows, EveryEndLeavesTheConsoleAsItWas) {
    std::string const text(3000, 'a');
    folder.write(L"input.bin", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    struct Row {
        const char* name;
        std::vector<std::wstring> arguments;
        long exitCode;
    };
    std::vector<Row> const rows = {
        {"success", {L"input.bin"}, 0},
        {"failure", {L"missing.bin"}, 1},
        {"usage error", {L"--bogus"}, 2},
    };
    for (auto const& row : rows) {
        ToolProcess tool(row.arguments, folder.path());
        ASSERT_TRUE(tool.started());
        EXPECT_EQ(tool.wait(), row.exitCode) << row.name;
        expectConsoleAsBefore(row.name);
    }
}

TEST_F(ExtractToolOnWindows, DevicesAreWrittenDirectly) {
    std::string const text(3000, 'a');
    folder.write(L"input.bin", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    for (auto const* device : {L"NUL", L"nul", LR"(\\.\NUL)"}) {
        ToolProcess tool({L"-o", device, L"input.bin"}, folder.path());
        ASSERT_TRUE(tool.started());
        EXPECT_EQ(tool.wait(), 0);
        std::vector<std::wstring> left;
        for (auto const& entry : std::filesystem::directory_iterator(folder.path())) {
            left.push_back(entry.path().filename().wstring());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::wstring>{L"input.bin", L"stdout.bin"}))
            << "no file, and no temporary file, beside the input";
    }
}

// Strg+C arrives on a thread of its own while the tool is in the middle of writing (96 MB
// take a while); the temporary file that it holds open must go all the same. (The tool is
// not suspended meanwhile: Wine starts the handler's thread through one of the process's
// own.)
TEST_F(ExtractToolOnWindows, StrgCDuringAWriteLeavesNoTemporaryFile) {
    {
        std::ofstream big(folder.path() / L"big.bin", std::ios::binary);
        std::string const line(1023, 'x');
        for (int i = 0; i < 96 * 1024; ++i) {  // 96 MB of readable text
            big << line << '\n';
        }
    }
    auto const earlier = folder.write(L"out.txt", std::vector<std::uint8_t>{'o', 'l', 'd'});
    ToolProcess tool({L"-o", earlier.wstring(), L"big.bin"}, folder.path());
    ASSERT_TRUE(tool.started());
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    while (!writing && tool.running() && std::chrono::steady_clock::now() < until) {
        for (auto const& temporary : temporaryFilesIn(folder.path())) {
            std::error_code ignored;
            writing = writing || std::filesystem::file_size(temporary, ignored) > 0;
        }
    }
    ASSERT_TRUE(writing) << "the tool never started writing, or finished first";
    ASSERT_EQ(temporaryFilesIn(folder.path()).size(), 1u);
    ASSERT_TRUE(tool.running());

    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(tool.wait(), 130);
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
    EXPECT_EQ(readFile(earlier), "old");
    expectConsoleAsBefore("Strg+C");
}

}  // namespace
}  // namespace lumvex
