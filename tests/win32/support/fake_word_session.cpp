/*
 * Registers fake_word.exe as a COM server once per process, retrying on failure, and gives each
 * FakeWordSession a fresh temporary folder. The session names the folder's log and text files, and
 * an optional fail switch, in process environment variables, and clears them and removes the
 * folder when it ends. Because the variables are process-wide, a second live session overwrites
 * the first one's. calls and callsOnceEnded read the log line by line, the latter polling until
 * the server's last line is "Server ended". text reads the document file as raw UTF-16 units.
 */
#include "fake_word_session.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/unique_handle_win32.h"

namespace lumvex::testing {
namespace {

// Folder of the running executable, from the module path of the process (null module).
std::filesystem::path programFolder() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
}

// Whole file as bytes; a file that cannot be opened gives an empty string, so an unwritten log
// reads as no calls.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs fake_word.exe /RegServer with its path quoted so spaces survive, waits up to 60 seconds,
// and counts success only for a finished process with exit code 0.
bool registerOnce() {
    std::wstring command =
        L"\"" + (programFolder() / L"fake_word.exe").wstring() + L"\" /RegServer";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW needs a writable command-line buffer, hence command.data() on a non-const
    // string.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    // Both handles that CreateProcessW returns are owned here, so they are closed on every return
    // path.
    UniqueHandle thread(process.hThread);
    UniqueHandle running(process.hProcess);
    DWORD exitCode = 1;
    return ::WaitForSingleObject(running.get(), 60000) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(running.get(), &exitCode) && exitCode == 0;
}

}  // namespace

// Test programs running side by side register in the same registry, and under Wine one
// of two registrations at the same moment can fail; the next attempt finds it quiet.
bool registerFakeWord() {
    // Five tries 500 ms apart; each try can itself wait up to 60 seconds for the process.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (registerOnce()) {
            return true;
        }
        ::Sleep(500);
    }
    return false;
}

FakeWordSession::FakeWordSession(const std::wstring& failSwitch) {
    // The function-local static runs registration in the first session only; a failure is never
    // retried and is reported again by every later session.
    static bool const registered = registerFakeWord();
    if (!registered) {
        std::fprintf(stderr, "fake_word.exe /RegServer failed: Word will look uninstalled\n");
    }
    // Process id plus a per-process counter keeps folders apart across sessions and across test
    // programs running side by side, e.g. lumvex-fake-word-1234-2 for the second session of
    // process 1234.
    static int sessions = 0;
    folder = (std::filesystem::temp_directory_path() /
              (L"lumvex-fake-word-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++sessions)))
                 .wstring();
    std::filesystem::create_directories(folder);
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_LOG", (folder + L"\\calls.log").c_str());
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_TEXT", (folder + L"\\text.bin").c_str());
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_FAIL",
                              failSwitch.empty() ? nullptr : failSwitch.c_str());
}

FakeWordSession::~FakeWordSession() {
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_LOG", nullptr);
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_TEXT", nullptr);
    ::SetEnvironmentVariableW(L"LUMVEX_FAKE_WORD_FAIL", nullptr);
    // Removal errors are swallowed so the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> FakeWordSession::calls() const {
    std::istringstream lines(readAll(std::filesystem::path(folder) / L"calls.log"));
    std::vector<std::string> result;
    for (std::string line; std::getline(lines, line);) {
        result.push_back(line);
    }
    return result;
}

// Polls the log every 20 ms and checks the timeout only after a read, so one last read happens at
// or past timeoutMs. The "Server ended" marker is removed from the result; on timeout "Server
// still running" is appended instead.
std::vector<std::string> FakeWordSession::callsOnceEnded(int timeoutMs) const {
    for (int waited = 0;; waited += 20) {
        auto lines = calls();
        if (!lines.empty() && lines.back() == "Server ended") {
            lines.pop_back();
            return lines;
        }
        if (waited >= timeoutMs) {
            lines.push_back("Server still running");
            return lines;
        }
        ::Sleep(20);
    }
}

// Copies the bytes as UTF-16 units in machine byte order; an odd trailing byte is dropped, e.g. 7
// bytes give 3 units.
std::u16string FakeWordSession::text() const {
    auto const bytes = readAll(std::filesystem::path(folder) / L"text.bin");
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

}  // namespace lumvex::testing
