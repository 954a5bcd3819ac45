/*
 * Shows a small note window owned by the main window and sized to its text. The class is
 * registered once per instance. `show` either refreshes the note that is already open or creates a
 * new popup: it measures the wrapped text with the given font, lays out a label and an OK button,
 * and places the note just below and to the right of the owner's top-left corner. The window
 * procedure finds its `NoteWindow` through the window's user data and clears the handle when the
 * window is gone, which `close`, the destructor and the next `show` rely on.
 */
#include "win32/main_window/note_window.h"

#include <algorithm>

namespace lumvex {
namespace {

constexpr wchar_t kClassName[] = L"LumvexNote";
constexpr int kTextId = 1001;

void registerClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // If this succeeds, the class is already registered for this instance, and registering it
    // again would fail, so every later `show` reuses it.
    if (::GetClassInfoExW(instance, kClassName, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the convention for a class background that follows that
    // colour.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExW(&windowClass);
}

// MulDiv rounds to the nearest value: 12 at 144 DPI gives 18, and 75 at 120 DPI gives 93.75, which
// rounds to 94.
int scaled(int pixelsAt96, UINT dpi) {
    return ::MulDiv(pixelsAt96, static_cast<int>(dpi), 96);
}

}  // namespace

NoteWindow::~NoteWindow() {
    close();
}

void NoteWindow::close() {
    if (window != nullptr) {
        ::DestroyWindow(window);  // its WM_NCDESTROY forgets the handle
    }
}

void NoteWindow::show(const std::wstring& caption, const std::wstring& text, HFONT font) {
    // An open note keeps its size, so a longer new text may be clipped by the label created for
    // the first one.
    if (window != nullptr) {
        ::SetDlgItemTextW(window, kTextId, text.c_str());
        ::SetWindowTextW(window, caption.c_str());
        ::SetForegroundWindow(window);
        return;
    }
    registerClass(instance, &NoteWindow::windowProcedure);
    DWORD const style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // `this` rides along as lpCreateParams, and the window procedure stores it at WM_NCCREATE.
    window = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName,
                               caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                               owner, nullptr, instance, this);
    if (window == nullptr) {
        // With no window, the note is simply not shown, and `handle()` stays null.
        return;
    }
    UINT const dpi = ::GetDpiForWindow(window);
    // The text wraps at a readable width; the button sits below it on the right.
    RECT textBox{0, 0, scaled(300, dpi), 0};
    HDC const dc = ::GetDC(window);
    HGDIOBJ const previous = ::SelectObject(dc, font);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    int const margin = scaled(12, dpi);
    int const buttonWidth = scaled(75, dpi);
    int const buttonHeight = scaled(23, dpi);
    // At 96 DPI, with text 300 wide and 45 high, the client area is 324 wide and 45 + 23 + 36 =
    // 104 high.
    int const clientWidth = std::max<int>(textBox.right, buttonWidth) + 2 * margin;
    int const clientHeight = textBox.bottom + buttonHeight + 3 * margin;

    HWND const label = ::CreateWindowExW(
        0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin, margin,
        textBox.right, textBox.bottom, window, reinterpret_cast<HMENU>(kTextId), instance, nullptr);
    HWND const ok = ::CreateWindowExW(
        0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        clientWidth - margin - buttonWidth, clientHeight - margin - buttonHeight, buttonWidth,
        buttonHeight, window, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // The window size is the client size plus the caption and frame, measured for this DPI.
    RECT outer{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectExForDpi(&outer, style, FALSE, WS_EX_DLGMODALFRAME, dpi);
    RECT ownerPlace{};
    ::GetWindowRect(owner, &ownerPlace);
    int const width = outer.right - outer.left;
    int const height = outer.bottom - outer.top;
    ::SetWindowPos(window, nullptr, ownerPlace.left + scaled(24, dpi),
                   ownerPlace.top + scaled(24, dpi), width, height, SWP_NOZORDER);
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetFocus(ok);
}

LRESULT CALLBACK NoteWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no pointer stored, so `self` is null for them.
    if (message == WM_NCCREATE) {
        auto const* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<NoteWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            // IDOK comes from the button or Enter, and IDCANCEL from Escape through the dialog
            // manager; both destroy the note.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::DestroyWindow(window);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            if (self != nullptr) {
                // The handle is forgotten here, so `close` and the destructor do not destroy the
                // window twice, and the next `show` creates a new one.
                self->window = nullptr;
            }
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace lumvex
