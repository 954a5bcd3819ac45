/*
 * Holds the state shared by the fake server's objects. It reads a log path, a text path and a
 * failure plan from environment variables. It counts calls per member so that one chosen call can
 * fail, and logs each call as a line. It rewrites the accumulated text to its file on every
 * append. It posts WM_QUIT to the main thread when the last live object is destroyed.
 */
#include "fake_word_state.h"

#include "base/wide_text_win32.h"

#include <cstdio>
#include <cwchar>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[32768];
    // The function returns 0 for an unset variable and the needed size for one that does not fit.
    // Both cases give an empty string.
    DWORD const length = ::GetEnvironmentVariableW(name, buffer, 32768);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

std::wstring escapeForLog(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'\\') {
            escaped += c;
        } else {
            wchar_t code[8];
            std::swprintf(code, 8, L"\\u%04X", static_cast<unsigned>(c));
            escaped += code;
        }
    }
    return escaped;
}

FakeWordState::FakeWordState()
    : logPath(environment(L"LUMVEX_FAKE_WORD_LOG")),
      textPath(environment(L"LUMVEX_FAKE_WORD_TEXT")),
      mainThread(::GetCurrentThreadId()) {
    // The plan takes the form "member#n" with an optional ":crash", as in "Quit#2:crash". wcstol
    // stops at ':', so n is 2. Without '#', only the member name is set.
    auto const fail = environment(L"LUMVEX_FAKE_WORD_FAIL");
    auto const hash = fail.find(L'#');
    failMember = fail.substr(0, hash);
    if (hash != std::wstring::npos) {
        failAt = std::wcstol(fail.c_str() + hash + 1, nullptr, 10);
        failByCrash = fail.find(L":crash") != std::wstring::npos;
    }
}

HRESULT FakeWordState::enter(const std::wstring& member, const std::wstring& line,
                             EXCEPINFO* exception) {
    // Counts are 1-based per member and include the failing call.
    int const number = ++calls[member];
    bool const fails = member == failMember && number == failAt;
    log(fails ? line + L" -> failed" : line);
    if (!fails) {
        return S_OK;
    }
    // The process ends with code 3 only after the failing call has been logged.
    if (failByCrash) {
        ::TerminateProcess(::GetCurrentProcess(), 3);
    }
    if (exception != nullptr) {
        *exception = EXCEPINFO{};
        // The caller gets DISP_E_EXCEPTION along with these BSTRs to free.
        exception->scode = static_cast<SCODE>(0x800A1066);  // Word's "command failed"
        exception->bstrSource = ::SysAllocString(L"Microsoft Word");
        exception->bstrDescription = ::SysAllocString(L"Der Befehl ist fehlgeschlagen.");
    }
    return DISP_E_EXCEPTION;
}

void FakeWordState::append(std::wstring_view more) {
    text.emplace_back(more);
    // Every append rewrites the whole file, so the file always holds all pieces in order.
    saveText();
}

void FakeWordState::quitCalled() {
    // Only the first Quit starts a timer; later calls change nothing.
    if (quitTimer == 0) {
        quitTimer = ::SetTimer(nullptr, 0, 2000, nullptr);
    }
}

void FakeWordState::endingByQuit() const {
    log(L"Quit ended the server with " + std::to_wstring(liveObjects) +
        L" objects still referenced");
}

void FakeWordState::objectDestroyed() {
    if (--liveObjects == 0) {
        ::PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    }
}

void FakeWordState::log(const std::wstring& line) const {
    if (logPath.empty()) {
        return;
    }
    // The file is opened and closed for each line, so every line already written survives a later
    // TerminateProcess.
    if (FILE* file = ::_wfopen(logPath.c_str(), L"ab")) {
        std::string utf8 = lumvex::toUtf8(line) + '\n';
        std::fwrite(utf8.data(), 1, utf8.size(), file);
        std::fclose(file);
    }
}

void FakeWordState::saveText() const {
    if (textPath.empty()) {
        return;
    }
    // "wb" truncates the file. The pieces are written as raw wchar_t units, with no byte-order
    // mark and no separators.
    if (FILE* file = ::_wfopen(textPath.c_str(), L"wb")) {
        for (auto const& piece : text) {
            std::fwrite(piece.data(), sizeof(wchar_t), piece.size(), file);
        }
        std::fclose(file);
    }
}
