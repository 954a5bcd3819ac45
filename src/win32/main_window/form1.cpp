#include "win32/main_window/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "app/forwarding_document.h"
#include "io/input_file.h"
#include "scan/scan_summary_text.h"
#include "win32/main_window/event_passing_document.h"
#include "win32/main_window/file_open_dialog.h"
#include "win32/main_window/note_window.h"
#include "win32/main_window/scan_fiber.h"
#include "win32/resource_ids.h"

namespace lumvex {
namespace {

constexpr wchar_t kClassName[] = L"LumvexForm1";
constexpr wchar_t kCaption[] = L"Lumvex 3";
constexpr UINT_PTR kScanSliceTimer = 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Places and sizes in twips, relative to the client area's top-left corner.
struct TwipsBox {
    int left;
    int top;
    int width;
    int height;
};
constexpr int kClientWidth = 2670;
constexpr int kClientHeight = 2520;
constexpr TwipsBox kCheck1Box{120, 960, 2415, 255};
constexpr TwipsBox kCheck2Box{120, 1320, 2415, 195};
constexpr TwipsBox kCheck3Box{120, 1680, 2295, 195};
constexpr TwipsBox kProgressBar1Box{0, 2040, 2655, 255};
// The picture's 113 x 65 pixels at 96 dpi.
constexpr TwipsBox kPictureBox{0, 0, 1695, 975};

int pixels(int twips, UINT dpi) {
    return ::MulDiv(twips, static_cast<int>(dpi), 1440);
}

void place(HWND control, const TwipsBox& box, UINT dpi) {
    ::SetWindowPos(control, nullptr, pixels(box.left, dpi), pixels(box.top, dpi),
                   pixels(box.width, dpi), pixels(box.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system's message font at the window's DPI. The layout was drawn for a smaller
// interface font than some systems use; rather than cut a caption off, the font shrinks a
// pixel at a time until every caption fits beside its box.
HFONT captionFont(UINT dpi, std::initializer_list<HWND> boxes) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        return nullptr;
    }
    LOGFONTW& face = metrics.lfMessageFont;
    int const boxAndGap = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + ::MulDiv(4, dpi, 96);
    int const smallest = ::MulDiv(9, static_cast<int>(dpi), 96);
    HDC const dc = ::GetDC(nullptr);
    HFONT font = nullptr;
    for (;;) {
        font = ::CreateFontIndirectW(&face);
        HGDIOBJ const previous = ::SelectObject(dc, font);
        bool const fits = std::all_of(boxes.begin(), boxes.end(), [&](HWND box) {
            wchar_t caption[64] = {};
            int const length = ::GetWindowTextW(box, caption, 64);
            SIZE text{};
            ::GetTextExtentPoint32W(dc, caption, length, &text);
            RECT place{};
            ::GetClientRect(box, &place);
            return boxAndGap + text.cx <= place.right;
        });
        ::SelectObject(dc, previous);
        if (fits || std::abs(face.lfHeight) <= smallest) {
            break;
        }
        ::DeleteObject(font);
        face.lfHeight += face.lfHeight < 0 ? 1 : -1;
    }
    ::ReleaseDC(nullptr, dc);
    return font;
}

// The program's messages are UTF-8; the window shows UTF-16.
std::wstring wide(const std::string& utf8) {
    int const length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          length);
    return text;
}

}  // namespace

// Keeps track of the one document that is hidden while its scan runs, so that the end
// of the session, which leaves no time to unwind the scan, can still tell its Word to
// quit. Everything else goes straight to the document that `WordDokuAnlegen` made.
class HeldDocuments final : public DocumentFactory {
  public:
    explicit HeldDocuments(DocumentFactory& factory) : factory(factory) {}

    CreatedDocument createDocument() override {
        auto created = factory.createDocument();
        if (!created.status || !created.document) {
            return created;
        }
        auto held = std::make_unique<Held>(std::move(created.document), *this);
        hidden = held.get();
        return {std::move(held), Status::success()};
    }

    // Drops the hidden document at once; its scan fails at the next call on it.
    void discardHidden() {
        if (hidden != nullptr) {
            hidden->discard(Error{ErrorCode::DocumentFailed, {}, "Das Programm wird beendet."});
        }
    }

  private:
    // Forwards to the document and lets go of it when told; tells the owner when it is
    // shown or gone, after which it is no longer the hidden one.
    class Held final : public ForwardingDocument {
      public:
        Held(std::unique_ptr<OutputDocument> document, HeldDocuments& owner)
            : ForwardingDocument(std::move(document)), owner(owner) {}
        ~Held() override {
            if (owner.hidden == this) {
                owner.hidden = nullptr;
            }
        }

        Status reveal() override {
            auto status = ForwardingDocument::reveal();
            if (status && owner.hidden == this) {
                owner.hidden = nullptr;
            }
            return status;
        }

      private:
        HeldDocuments& owner;
    };

    DocumentFactory& factory;
    Held* hidden = nullptr;
};

Form1::Form1(HINSTANCE instance, DocumentFactory& factory)
    : instance(instance), documents(std::make_unique<HeldDocuments>(factory)) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (!::GetClassInfoExW(instance, kClassName, &existing)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Form1::windowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(LUMVEX_ICON));
        windowClass.hIconSm = static_cast<HICON>(
            ::LoadImageW(instance, MAKEINTRESOURCEW(LUMVEX_ICON), IMAGE_ICON,
                         ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        ::RegisterClassExW(&windowClass);
    }
    picture = static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(LUMVEX_PICTURE), IMAGE_BITMAP, 0, 0, 0));
    // The system's default place; the size follows once the window knows its DPI.
    window = ::CreateWindowExW(kExStyle, kClassName, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window == nullptr) {
        return;
    }
    createControls();
    createMenu();
    layOut(::GetDpiForWindow(window));
    ::DragAcceptFiles(window, TRUE);  // files dropped from Explorer
    commonDialog1 = std::make_unique<FileOpenDialog>(window);
    busyNote = std::make_unique<NoteWindow>(instance, window);
    options = std::make_unique<CheckBoxOptions>(check1, check2, check3);
    progress = std::make_unique<ProgressBarSink>(progressBar1);
    pump = std::make_unique<Win32EventPump>(pumpState);
    scanFiber = std::make_unique<ScanFiber>(*pump);
    // Outermost, so that a hidden document discarded during one of its event passes is
    // never the one that passes them.
    eventPassing = std::make_unique<EventPassingDocuments>(*documents, scanFiber->pump(), pacing);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, *eventPassing, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
    load();
}

Form1::~Form1() {
    busyNote.reset();
    // The owner is done with the window: no quit message for a loop that has ended.
    pumpState.windowClosing = true;
    if (window != nullptr) {
        ::DestroyWindow(window);
    }
    if (font != nullptr) {
        ::DeleteObject(font);
    }
    if (picture != nullptr) {
        ::DeleteObject(picture);
    }
}

void Form1::createControls() {
    // Creation order is tab order: the progress bar (tab index 0, no tab stop), then the
    // boxes in the order Check1, Check2, Check3.
    auto const child = [this](const wchar_t* windowClass, const wchar_t* caption, DWORD style,
                              int id) {
        return ::CreateWindowExW(0, windowClass, caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                 window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance, nullptr);
    };
    progressBar1 = child(PROGRESS_CLASSW, L"", 0, kProgressBar1);
    ::SendMessageW(progressBar1, PBM_SETRANGE32, 0, 100);
    check1 = child(L"BUTTON", L"Header entfernen", WS_TABSTOP | BS_AUTOCHECKBOX, kCheck1);
    check2 = child(L"BUTTON", L"Footer entfernen", WS_TABSTOP | BS_AUTOCHECKBOX, kCheck2);
    check3 = child(L"BUTTON", L"Nur lesbaren Text filtern", WS_TABSTOP | BS_AUTOCHECKBOX, kCheck3);
    focused = check1;
}

void Form1::createMenu() {
    HMENU const dateiMnu = ::CreatePopupMenu();
    ::AppendMenuW(dateiMnu, MF_STRING, kOeffnenMnu, L"Öffne&n");
    ::AppendMenuW(dateiMnu, MF_STRING, kBeendenMnu, L"&Beenden");
    HMENU const bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(dateiMnu), L"&Datei");
    ::SetMenu(window, bar);  // the window destroys the menu with itself
}

// Everything in twips at `dpi`: the controls, their font, and the outer size that gives
// the client area its size below the menu bar. The window keeps its place.
void Form1::layOut(UINT dpi) {
    layoutDpi = dpi;
    place(check1, kCheck1Box, dpi);
    place(check2, kCheck2Box, dpi);
    place(check3, kCheck3Box, dpi);
    place(progressBar1, kProgressBar1Box, dpi);
    if (HFONT const scaled = captionFont(dpi, {check1, check2, check3}); scaled != nullptr) {
        for (HWND control : {check1, check2, check3, progressBar1}) {
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(scaled), TRUE);
        }
        if (font != nullptr) {
            ::DeleteObject(font);
        }
        font = scaled;
    }
    RECT outer{0, 0, pixels(kClientWidth, dpi), pixels(kClientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&outer, kStyle, TRUE, kExStyle, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Start-up: the boxes are checked before the window is first shown.
void Form1::load() {
    ::SendMessageW(check1, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(check2, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(check3, BM_SETCHECK, BST_CHECKED, 0);
}

void Form1::show(int how) {
    ::ShowWindow(window, how);
    ::UpdateWindow(window);
}

int Form1::messageLoop() {
    MSG message;
    while (!pumpState.quitSeen) {
        BOOL const got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            return got == 0 ? static_cast<int>(message.wParam) : 1;
        }
        dispatchMessage(message);
    }
    return pumpState.exitCode;  // the quit message was taken inside a scan's event pass
}

void Form1::setFileDialog(std::unique_ptr<FileDialog> dialog) {
    commonDialog1 = std::move(dialog);
    openCommand =
        std::make_unique<OpenCommand>(*commonDialog1, *eventPassing, static_cast<FileScan&>(*this),
                                      static_cast<UserMessages&>(*this));
}

RECT Form1::picturePlace() const {
    return {pixels(kPictureBox.left, layoutDpi), pixels(kPictureBox.top, layoutDpi),
            pixels(kPictureBox.left + kPictureBox.width, layoutDpi),
            pixels(kPictureBox.top + kPictureBox.height, layoutDpi)};
}

// The picture in the top-left corner, scaled with the rest of the layout (at 96 dpi pixel
// for pixel); the class brush did the rest.
void Form1::paint(HDC dc) const {
    if (picture == nullptr) {
        return;
    }
    BITMAP size{};
    ::GetObjectW(picture, sizeof size, &size);
    RECT const place = picturePlace();
    HDC const source = ::CreateCompatibleDC(dc);
    HGDIOBJ const previous = ::SelectObject(source, picture);
    int const previousMode = ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);  // as HALFTONE asks
    ::StretchBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    ::SetStretchBltMode(dc, previousMode);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
}

void Form1::open() {
    if (pumpState.windowClosing) {
        return;
    }
    outcome = openCommand->run();
}

void Form1::openFile(const std::filesystem::path& path) {
    if (pumpState.windowClosing) {
        return;
    }
    outcome = openCommand->runFor(path);
}

// One file opens as if chosen in the dialog; more are refused as a whole, as on the command
// line. The drop is over before the scan begins, so Explorer does not wait for it.
void Form1::openDropped(HDROP drop) {
    UINT const count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::wstring path;
    if (count == 1) {
        path.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    }
    ::DragFinish(drop);
    if (count > 1) {
        showError(kOneFileOnlyMessage);
    } else if (!path.empty()) {
        openFile(path);
    }
}

// The process may be ended as soon as this message returns, before a running scan could
// unwind: its hidden Word is told to quit here, and then the window goes as on "&Beenden".
void Form1::endSession() {
    documents->discardHidden();
    ::DestroyWindow(window);
}

ScanResult Form1::scan(const std::filesystem::path& path, OutputDocument& document) {
    // The note talks about this scan, and once its Word has the keyboard, keys meant for
    // the note would land in the text: it goes just before the document is shown.
    ForwardingDocument output(document, [this] { busyNote->close(); });
    ScanResult result;
    scanFiber->run([&] {
        result = Extract(path, output, ScanContext{*options, *progress, scanFiber->pump()}, pacing);
    });
    busyNote->close();  // also when the scan failed or the window is closing
    if (result.end == ScanEnd::Finished && result.status) {
        explainShortResult(result.summary);
    }
    return result;
}

// Word has no place for the Linux window's status note, and an empty document says
// nothing about why: when nothing came or the NUL stop cut most of the file off, the
// same note comes in a message box once Word is shown.
void Form1::explainShortResult(const ScanSummary& summary) {
    if (summary.kept == 0 || nulStopInFirstTenth(summary)) {
        ::MessageBoxW(window, wide(describeScanEnd(summary)).c_str(), kCaption,
                      MB_OK | MB_ICONINFORMATION);
    }
}

// Opened and closed again: a file that is missing, a folder or unreadable never starts a
// Word. The scan opens it anew and still reports what changed in between.
Status Form1::checkReadable(const std::filesystem::path& path) {
    return openInputFile(path).status;
}

void Form1::showError(const std::string& message) {
    ::MessageBoxW(window, wide(message).c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

void Form1::showBusy(const std::string& message) {
    busyNote->show(kCaption, wide(message), font);
}

LRESULT CALLBACK Form1::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto const* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Form1*>(creation->lpCreateParams);
        self->window = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->onMessage(message, wParam, lParam);
}

LRESULT Form1::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Only the menu: clicking a check box changes its state and runs nothing.
            if (HIWORD(wParam) == 0 && lParam == 0) {
                if (LOWORD(wParam) == kOeffnenMnu) {
                    open();
                    return 0;
                }
                if (LOWORD(wParam) == kBeendenMnu) {
                    ::DestroyWindow(window);
                    return 0;
                }
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT painting;
            HDC const dc = ::BeginPaint(window, &painting);
            paint(dc);
            ::EndPaint(window, &painting);
            return 0;
        }
        case WM_PRINTCLIENT: {
            // Themed check boxes draw their background from here.
            auto* const dc = reinterpret_cast<HDC>(wParam);
            RECT client{};
            ::GetClientRect(window, &client);
            ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
            paint(dc);
            return 0;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: the place the system suggests, our own size.
            auto const* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            layOut(HIWORD(wParam));
            ::InvalidateRect(window, nullptr, TRUE);  // the picture takes the new size
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND const current = ::GetFocus();
                if (current != nullptr && ::IsChild(window, current)) {
                    focused = current;
                }
            }
            break;
        case WM_SETFOCUS:
            if (focused != nullptr) {
                ::SetFocus(focused);
            }
            return 0;
        // An open menu, or the window being moved or sized, runs the system's loop inside
        // one of the scan's event passes: a timer lets the scan go on meanwhile.
        case WM_ENTERMENULOOP:
        case WM_ENTERSIZEMOVE:
            if (scanFiber->waiting()) {
                ::SetTimer(window, kScanSliceTimer, USER_TIMER_MINIMUM, nullptr);
            }
            break;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE:
            ::KillTimer(window, kScanSliceTimer);
            break;
        case WM_TIMER:
            if (wParam == kScanSliceTimer) {
                bool const ending = pumpState.windowClosing || pumpState.quitSeen;
                scanFiber->resumeSlice(ending ? PumpResult::ProgramEnding : PumpResult::Continue);
                return 0;
            }
            break;
        case WM_DROPFILES:
            openDropped(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                endSession();
            }
            return 0;
        case WM_DESTROY:
            // The exit, from the menu, the close button, Alt+F4 or the system menu: a running
            // scan stops at its next event pass, and the program ends.
            if (!pumpState.windowClosing) {
                pumpState.windowClosing = true;
                ::PostQuitMessage(0);
            }
            return 0;
        case WM_NCDESTROY: {
            HWND const ending = window;
            ::SetWindowLongPtrW(ending, GWLP_USERDATA, 0);
            window = nullptr;
            return ::DefWindowProcW(ending, message, wParam, lParam);
        }
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace lumvex
