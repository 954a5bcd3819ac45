/*
 * Window helpers for UI tests: text, class and child lookups on window handles, a search for a
 * top-level window by class, owner and process, and a message pump with a deadline.
 * MessageBoxAnswer starts a thread that watches for a dialog-class window in this process, copies
 * its caption and static text, and posts OK to it. The thread and the object share a heap-held
 * Shared block: the mutex guards the two strings, and the atomic flag lets the destructor stop the
 * thread and join it.
 */
#include "form1_fixture.h"

#include <commctrl.h>

#include <atomic>
#include <mutex>

namespace lumvex::testing {

void initCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // Progress bars plus the standard control classes.
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
}

std::wstring windowText(HWND window) {
    // Room for the terminating NUL; the count GetWindowTextW returns trims it back, e.g. length 5
    // gives a buffer of 6 and a result of 5.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

// EnumChildWindows visits all descendants, not only direct children; the vector travels through
// LPARAM to the captureless lambda.
std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

namespace {

// Input and result of one EnumWindows pass: a null owner matches any owner, and found stays null
// when nothing matches.
struct Search {
    HWND owner;
    const wchar_t* windowClass;
    DWORD process;
    HWND found;
};

BOOL CALLBACK matchOwned(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == search->process && className(window) == search->windowClass &&
        (search->owner == nullptr || ::GetWindow(window, GW_OWNER) == search->owner)) {
        search->found = window;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND findOwnedWindow(HWND owner, const wchar_t* windowClass, DWORD process) {
    // A process of 0 means the calling process.
    Search search{owner, windowClass, process != 0 ? process : ::GetCurrentProcessId(), nullptr};
    ::EnumWindows(&matchOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::filesystem::path programFolder() {
    // 32768 units fit the longest extended-length path; the string is then cut to the count
    // returned.
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path();
}

// done is tested before every wait, so a condition that already holds returns true without
// pumping. The deadline is checked only between passes, and each pass drains every queued message
// of this thread before sleeping 5 ms.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto const until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(5);
    }
    return true;
}

struct MessageBoxAnswer::Shared {
    std::mutex lock;
    std::wstring caption;
    std::wstring text;
    std::atomic<bool> stop{false};
};

// The thread gets a raw pointer into shared; the destructor joins it before any member is
// destroyed, so the pointer stays valid for the thread's whole life.
MessageBoxAnswer::MessageBoxAnswer() : shared(std::make_unique<Shared>()) {
    thread = UniqueHandle(::CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
            auto* shared = static_cast<Shared*>(data);
            while (!shared->stop) {
                // "#32770" is the dialog window class that message boxes use.
                HWND const box = findOwnedWindow(nullptr, L"#32770");
                std::wstring text;
                // Texts of all Static children are joined in enumeration order.
                for (HWND child : box != nullptr ? childWindows(box) : std::vector<HWND>{}) {
                    if (className(child) == L"Static") {
                        text += windowText(child);
                    }
                }
                // Found as soon as it exists; answered once it is shown with its text.
                if (box != nullptr && ::IsWindowVisible(box) && !text.empty()) {
                    {
                        std::lock_guard<std::mutex> const held(shared->lock);
                        shared->caption = windowText(box);
                        shared->text = text;
                    }
                    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                    return 0;
                }
                ::Sleep(20);
            }
            return 0;
        },
        shared.get(), 0, nullptr));
}

MessageBoxAnswer::~MessageBoxAnswer() {
    // Stops a thread still looking for a box; one that already answered has ended, and the wait
    // returns at once.
    shared->stop = true;
    ::WaitForSingleObject(thread.get(), INFINITE);
}

std::wstring MessageBoxAnswer::caption() const {
    // The lock keeps this read from racing the watching thread's write.
    std::lock_guard<std::mutex> const held(shared->lock);
    return shared->caption;
}

std::wstring MessageBoxAnswer::text() const {
    std::lock_guard<std::mutex> const held(shared->lock);
    return shared->text;
}

}  // namespace lumvex::testing
