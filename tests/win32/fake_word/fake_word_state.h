#pragma once

#include <oaidl.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// What one stand-in Word process knows: its document, whether it is visible, the log
// of calls, and which call it was told to fail. Controlled through the environment
// that the starting process hands down:
//   LUMVEX_FAKE_WORD_LOG   file that gets one line per call
//   LUMVEX_FAKE_WORD_TEXT  file rewritten with the document text (UTF-16LE) on every change
//   LUMVEX_FAKE_WORD_FAIL  "Member#n" fails the n-th call of Member with an automation
//                          error, "Member#n:crash" ends the process there instead;
//                          "CreateInstance" refuses to create the application
class FakeWordState {
  public:
    FakeWordState();

    // Counts a call of `member`, logs `line`, and says whether it must fail; on failure
    // fills `exception` and returns the HRESULT to give back.
    HRESULT enter(const std::wstring& member, const std::wstring& line, EXCEPINFO* exception);
    // Whether calls are logged: a log line of a long text costs more than the call.
    bool logging() const { return !logPath.empty(); }
    bool refusesCreation() const { return failMember == L"CreateInstance"; }

    void append(std::wstring_view text);

    // Word ends on Quit even while clients still hold its objects; the stand-in gives them
    // a moment to let go first, so that a reference left behind still shows in the log.
    void quitCalled();
    bool endsByQuit(const MSG& message) const {
        return message.message == WM_TIMER && message.hwnd == nullptr &&
               message.wParam == quitTimer && quitTimer != 0;
    }
    // Logged when Quit ended the process with objects still referenced.
    void endingByQuit() const;

    // The process ends once the last object is gone.
    void objectCreated() { ++liveObjects; }
    void objectDestroyed();
    bool idle() const { return liveObjects == 0; }
    // The last line of every log, so tests can see that no reference was left behind.
    void serverEnding() const { log(L"Server ended"); }

  private:
    void log(const std::wstring& line) const;
    void saveText() const;

    std::wstring logPath;
    std::wstring textPath;
    std::wstring failMember;
    int failAt = 0;
    bool failByCrash = false;
    std::map<std::wstring, int> calls;
    // Kept in the pieces it came in, so that a long document grows in constant time per
    // call, as a word processor's does, instead of copying itself now and then.
    std::vector<std::wstring> text;
    int liveObjects = 0;
    UINT_PTR quitTimer = 0;
    DWORD mainThread;
};

// Text as a log shows it: printable ASCII as is, everything else as \uXXXX.
std::wstring escapeForLog(std::wstring_view text);
