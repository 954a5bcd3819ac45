#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/unique_handle_win32.h"

namespace lumvex::testing {

// Common controls for a test program, as Lumvex.exe sets them up.
void initCommonControls();

// The text of a window, or of one of its children.
std::wstring windowText(HWND window);
std::wstring className(HWND window);
std::vector<HWND> childWindows(HWND parent);

// A top-level window of the given class whose owner is `owner` (any owner when null), in
// this process or in `process`; null if there is none.
HWND findOwnedWindow(HWND owner, const wchar_t* windowClass, DWORD process = 0);

// The program folder of the running test, where Lumvex.exe and the stand-in Word are.
std::filesystem::path programFolder();

// Waits, pumping this thread's messages, until `done` holds or `timeout` passes.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Answers the next message box that this process shows with OK, from a thread of its
// own (the box holds the test's thread in its own loop), and keeps the box's text.
class MessageBoxAnswer {
  public:
    MessageBoxAnswer();
    ~MessageBoxAnswer();
    MessageBoxAnswer(const MessageBoxAnswer&) = delete;
    MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

    // The caption and text of the box answered, empty while none was seen.
    std::wstring caption() const;
    std::wstring text() const;

  private:
    struct Shared;
    std::unique_ptr<Shared> shared;
    UniqueHandle thread;
};

}  // namespace lumvex::testing
