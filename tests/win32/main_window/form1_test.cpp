/*
 * Tests Form1, the main window, in this process, with a factory that never makes a document. They
 * cover its layout at 96 or 144 dpi, its checkboxes, tab order, menu, resizing, DPI changes,
 * ending and painting. kControls gives each of the four controls its expected place at both DPIs,
 * and the fixture creates a new, hidden Form1 for each test. The 144 dpi checks run in a child
 * process of this same test program. Form1Dpi starts that child with LogPixels changed in the
 * registry and LUMVEX_EXPECTED_DPI set, so that expectedDpi picks the 144 column.
 */
#include "win32/main_window/form1.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/unique_handle_win32.h"
#include "form1_fixture.h"

namespace lumvex {
namespace {

using namespace lumvex::testing;

// Nothing in these tests opens a document.
class NoDocuments final : public DocumentFactory {
  public:
    // Always answers with DocumentFailed and no document.
    CreatedDocument createDocument() override {
        return {nullptr, Error{ErrorCode::DocumentFailed, {}, "not in this test"}};
    }
};

// The screen rectangle is mapped into the parent's client coordinates, with its two corners
// treated as two points.
RECT clientPlace(HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

SIZE clientSize(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// The DPI this run expects: 96 unless a parent test asked its child for another.
UINT expectedDpi() {
    // A value atoi cannot read gives 0, which matches no window's DPI.
    char const* asked = std::getenv("LUMVEX_EXPECTED_DPI");
    return asked != nullptr ? static_cast<UINT>(std::atoi(asked)) : 96;
}

struct ControlRow {
    int id;
    const wchar_t* windowClass;
    const wchar_t* caption;
    RECT at96;   // left, top, right, bottom in pixels
    // For instance, 2415 twips are 161 px at 96 dpi and 241.5 px at 144 dpi, which is kept as 242.
    RECT at144;  // the twips converted at 144 dpi, halves rounded up as MulDiv does
};

// The layout, in pixels; the window keeps it in twips.
const ControlRow kControls[] = {
    {Form1::kCheck3,
     L"Button",
     L"Nur lesbaren Text filtern",
     {8, 112, 161, 125},
     {12, 168, 242, 188}},
    {Form1::kCheck2, L"Button", L"Footer entfernen", {8, 88, 169, 101}, {12, 132, 254, 152}},
    {Form1::kCheck1, L"Button", L"Header entfernen", {8, 64, 169, 81}, {12, 96, 254, 122}},
    {Form1::kProgressBar1, L"msctls_progress32", L"", {0, 136, 177, 153}, {0, 204, 266, 230}},
};

class Form1Window : public ::testing::Test {
  protected:
    void SetUp() override { initCommonControls(); }

    NoDocuments documents;
    Form1 form{::GetModuleHandleW(nullptr), documents};
    // Depends on the order of the members: `documents` is built before `form`, and `form` before
    // `window` reads its handle.
    HWND window = form.handle();
    HWND control(int id) const { return ::GetDlgItem(window, id); }
};

TEST_F(Form1Window, LaysItsControlsOutInTwipsAtTheWindowsDpi) {
    ASSERT_NE(window, nullptr);
    UINT const dpi = expectedDpi();
    ASSERT_EQ(::GetDpiForWindow(window), dpi) << "the system DPI is not the one expected";
    EXPECT_EQ(windowText(window), L"Lumvex 3");
    SIZE const client = clientSize(window);
    // 267 x 252 is the 96 dpi size times 1.5, with 178 * 1.5 = 267 and 168 * 1.5 = 252.
    EXPECT_EQ(client.cx, dpi == 96 ? 178 : 267);
    EXPECT_EQ(client.cy, dpi == 96 ? 168 : 252);
    for (auto const& row : kControls) {
        HWND const child = control(row.id);
        ASSERT_NE(child, nullptr) << row.id;
        EXPECT_EQ(className(child), row.windowClass) << row.id;
        EXPECT_EQ(windowText(child), row.caption) << row.id;
        RECT const expected = dpi == 96 ? row.at96 : row.at144;
        RECT const actual = clientPlace(child);
        EXPECT_EQ(actual.left, expected.left) << row.id;
        EXPECT_EQ(actual.top, expected.top) << row.id;
        EXPECT_EQ(actual.right, expected.right) << row.id;
        EXPECT_EQ(actual.bottom, expected.bottom) << row.id;
    }
    // The 113 x 65 picture scales with the rest, and still reaches Check1's top edge.
    RECT const picture = form.picturePlace();
    // 113 * 1.5 = 169.5 and 65 * 1.5 = 97.5, both rounded up to 170 x 98.
    RECT const expectedPicture = dpi == 96 ? RECT{0, 0, 113, 65} : RECT{0, 0, 170, 98};
    EXPECT_TRUE(::EqualRect(&picture, &expectedPicture))
        << picture.right << " x " << picture.bottom << " at " << dpi << " dpi";
}

TEST_F(Form1Window, ChecksTheBoxesBeforeItIsShownAndTabsThroughThemInOrder) {
    // The window has not been shown yet, so the boxes were checked while it was created.
    EXPECT_FALSE(::IsWindowVisible(window));
    for (int id : {Form1::kCheck1, Form1::kCheck2, Form1::kCheck3}) {
        EXPECT_EQ(::SendMessageW(control(id), BM_GETCHECK, 0, 0), BST_CHECKED) << id;
        EXPECT_EQ(::GetWindowLongW(control(id), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX) << id;
    }
    HWND const bar = control(Form1::kProgressBar1);
    // The progress bar is no tab stop, so tabbing cycles through the three boxes only.
    EXPECT_EQ(::GetWindowLongW(bar, GWL_STYLE) & WS_TABSTOP, 0);
    PBRANGE range{};
    ::SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);

    HWND const check1 = control(Form1::kCheck1);
    HWND const check2 = control(Form1::kCheck2);
    HWND const check3 = control(Form1::kCheck3);
    EXPECT_EQ(::GetNextDlgTabItem(window, check1, FALSE), check2);
    EXPECT_EQ(::GetNextDlgTabItem(window, check2, FALSE), check3);
    EXPECT_EQ(::GetNextDlgTabItem(window, check3, FALSE), check1);
    EXPECT_EQ(::GetNextDlgTabItem(window, check1, TRUE), check3);
    EXPECT_EQ(::GetNextDlgTabItem(window, check3, TRUE), check2);

    // The keys themselves, through the dialog manager as the program's loop uses it.
    form.show(SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    ::SetFocus(check1);
    // Sets or clears Shift in the thread's key state, posts Tab to the focused control, lets
    // dispatchMessage handle everything queued, and then clears Shift again.
    auto const press = [&](bool shift) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        MSG message;
        // The queue is drained completely, so the focus change has happened before GetFocus reads
        // it.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            dispatchMessage(message);
        }
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        return ::GetFocus();
    };
    ASSERT_EQ(::GetFocus(), check1);
    EXPECT_EQ(press(false), check2);
    EXPECT_EQ(press(false), check3);
    EXPECT_EQ(press(false), check1);
    EXPECT_EQ(press(true), check3);
}

TEST_F(Form1Window, HasOneMenuWithOpenAndExitAndNoShortcuts) {
    HMENU const bar = ::GetMenu(window);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 1);
    wchar_t text[64] = {};
    ::GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&Datei");
    HMENU const datei = ::GetSubMenu(bar, 0);
    ASSERT_NE(datei, nullptr);
    struct Item {
        const wchar_t* caption;
        int id;
    };
    Item const items[] = {{L"Öffne&n", Form1::kOeffnenMnu}, {L"&Beenden", Form1::kBeendenMnu}};
    ASSERT_EQ(::GetMenuItemCount(datei), 2);
    for (int position = 0; position < 2; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        // MIIM_SUBMENU is included so that hSubMenu can be checked to be null.
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        ASSERT_TRUE(::GetMenuItemInfoW(datei, static_cast<UINT>(position), TRUE, &info));
        ::GetMenuStringW(datei, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        // A shortcut key would follow a tab in the caption.
        EXPECT_STREQ(text, items[position].caption);
        EXPECT_EQ(static_cast<int>(info.wID), items[position].id);
        EXPECT_EQ(info.fType & MFT_SEPARATOR, 0u);
        EXPECT_EQ(info.fState & (MFS_DISABLED | MFS_CHECKED), 0u);
        EXPECT_EQ(info.hSubMenu, nullptr);
    }
}

TEST_F(Form1Window, KeepsItsControlsInPlaceWhenResized) {
    form.show(SW_SHOWNORMAL);
    std::vector<RECT> before;
    for (auto const& row : kControls) {
        before.push_back(clientPlace(control(row.id)));
    }
    // One size larger and one smaller than the layout; the controls must neither move nor resize.
    for (SIZE const size : {SIZE{600, 500}, SIZE{120, 100}}) {
        ::SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        for (std::size_t i = 0; i < before.size(); ++i) {
            RECT const now = clientPlace(control(kControls[i].id));
            EXPECT_TRUE(::EqualRect(&now, &before[i])) << kControls[i].id << " at " << size.cx;
        }
    }
}

// Moved to a monitor of another DPI: the controls take that DPI's pixels and the window
// goes where the system suggests; back again, everything is as at the start.
TEST_F(Form1Window, LaysItselfOutAgainWhenItsDpiChanges) {
    form.show(SW_SHOWNOACTIVATE);
    UINT const start = ::GetDpiForWindow(window);
    // First the other DPI, then back to the starting one; starting at 96 this is 144 and then 96.
    for (UINT const dpi : {start == 96 ? 144u : 96u, start}) {
        // The suggested rectangle is the lParam that WM_DPICHANGED carries, and the window must
        // move its top-left corner there.
        RECT suggested{40, 30, 440, 430};
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        RECT frame{};
        ::GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, suggested.left) << dpi;
        EXPECT_EQ(frame.top, suggested.top) << dpi;
        for (auto const& row : kControls) {
            RECT const expected = dpi == 96 ? row.at96 : row.at144;
            RECT const actual = clientPlace(control(row.id));
            EXPECT_TRUE(::EqualRect(&actual, &expected)) << row.id << " at " << dpi << " dpi";
        }
    }
}

TEST_F(Form1Window, EndsOnExitAndOnAltF4WithoutAQuestion) {
    // The close button (WM_CLOSE) is in the scan tests.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    Case const cases[] = {
        {"Beenden", WM_COMMAND, Form1::kBeendenMnu, 0},
        // As the keyboard delivers it: the system key with Alt held (context bit 29).
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29 | 1},
    };
    for (auto const& c : cases) {
        // Each case gets its own window, because the one that ends is destroyed and its handle
        // becomes null.
        NoDocuments none;
        Form1 other(::GetModuleHandleW(nullptr), none);
        other.show(SW_SHOWNORMAL);
        ::PostMessageW(other.handle(), c.message, c.wParam, c.lParam);
        // Both ways of ending must make the loop return 0.
        EXPECT_EQ(other.messageLoop(), 0) << c.name;
        EXPECT_EQ(other.handle(), nullptr) << c.name;
    }
}

// A 32-bit top-down image with a memory DC to draw into.
class Capture {
  public:
    Capture(int width, int height) : width(width), height(height) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height;  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        header = format.bmiHeader;
        HDC const screen = ::GetDC(nullptr);
        image = ::CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        previous = ::SelectObject(dc, image);
    }
    ~Capture() {
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
        ::DeleteObject(image);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    COLORREF pixel(int x, int y) const {
        // 32-bit rows have no padding, so a pixel lies at y * width + x. Its bytes B, G, R, X read
        // as 0xXXRRGGBB, so red is taken from bits 16 to 23.
        std::uint32_t const bgrx =
            static_cast<const std::uint32_t*>(bits)[static_cast<std::size_t>(y) * width + x];
        return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
    }

    bool save(const std::filesystem::path& path) const {
        ::GdiFlush();
        BITMAPFILEHEADER file{};
        DWORD const size = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
        file.bfType = 0x4D42;  // "BM"
        // The bits start after 14 + 40 = 54 header bytes. A 178 x 168 client gives 119616 bytes of
        // pixels and a file of 119670 bytes.
        file.bfOffBits = sizeof file + sizeof header;
        file.bfSize = file.bfOffBits + size;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(static_cast<const char*>(bits), size);
        return out.good();
    }

    int width;
    int height;
    HDC dc;

  private:
    BITMAPINFOHEADER header{};
    HBITMAP image;
    void* bits = nullptr;
    HGDIOBJ previous;
};

// The client area as the user sees it into form1.bmp beside the tests: PrintWindow for
// the window's own painting (under Wine it leaves the controls out), then each control
// as the window's surface shows it.
TEST_F(Form1Window, ShowsThePictureAndTheControlsOnTheButtonFace) {
    form.show(SW_SHOWNORMAL);
    // The predicate is never true, so this pumps messages for the full 300 ms and lets the window
    // paint.
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SIZE const size = clientSize(window);
    Capture client(size.cx, size.cy);
    ASSERT_TRUE(::PrintWindow(window, client.dc, PW_CLIENTONLY));
    HDC const surface = ::GetDC(window);
    for (auto const& row : kControls) {
        RECT const place = clientPlace(control(row.id));
        ::BitBlt(client.dc, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, surface, place.left, place.top, SRCCOPY);
    }
    ::ReleaseDC(window, surface);
    ::GdiFlush();

    COLORREF const face = ::GetSysColor(COLOR_BTNFACE);
    // The child run's filter leaves this test out, so it runs only at 96 dpi, and the 96 dpi
    // places apply.
    EXPECT_EQ(client.pixel(170, 20), face) << "right of the picture";
    EXPECT_EQ(client.pixel(4, 160), face) << "below the progress bar";
    auto const differing = [&](RECT area) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                count += client.pixel(x, y) != face ? 1 : 0;
            }
        }
        return count;
    };
    // The picture fills its 113 × 65 corner; each box shows its box and caption.
    EXPECT_GT(differing({0, 0, 113, 65}), 113 * 65 * 9 / 10);
    for (auto const& row : kControls) {
        RECT const place = row.at96;
        // Below the picture's last row, which Check1's top edge shares.
        EXPECT_GT(differing({place.left, place.top + 2, place.right, place.bottom}), 40)
            << row.id << " is not drawn";
    }
    EXPECT_TRUE(client.save(programFolder() / L"form1.bmp"));
}

// Right of and below the picture's 96 dpi corner: picture at 144 dpi, button face at 96.
TEST_F(Form1Window, DrawsThePictureScaledWithTheLayout) {
    form.show(SW_SHOWNORMAL);
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SIZE const size = clientSize(window);
    Capture client(size.cx, size.cy);
    ASSERT_TRUE(::PrintWindow(window, client.dc, PW_CLIENTONLY));
    ::GdiFlush();
    COLORREF const face = ::GetSysColor(COLOR_BTNFACE);
    int picturePixels = 0;
    int total = 0;
    // Two strips just right of and just below the picture's 96 dpi corner. At 144 dpi the 170 x 98
    // picture covers both; at 96 dpi neither does.
    for (RECT const area : {RECT{113, 0, 168, 60}, RECT{0, 66, 110, 94}}) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                picturePixels += client.pixel(x, y) != face ? 1 : 0;
                ++total;
            }
        }
    }
    if (expectedDpi() == 96) {
        EXPECT_EQ(picturePixels, 0);
    } else {
        // The strips hold 55 * 60 + 110 * 28 = 6380 pixels, so more than 5742 must belong to the
        // picture.
        EXPECT_GT(picturePixels, total * 9 / 10);
    }
}

// A separate process reads the DPI from the registry at its start: run the layout test
// there with 144 dpi set, and put the setting back.
TEST(Form1Dpi, LaysOutForHundredAndFortyFourDpi) {
    // The child inherits LUMVEX_EXPECTED_DPI, so there this test skips itself instead of starting
    // another child.
    if (std::getenv("LUMVEX_EXPECTED_DPI") != nullptr) {
        GTEST_SKIP() << "inside the child run";
    }
    constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
    DWORD previous = 0;
    DWORD size = sizeof previous;
    // The old value, or the fact that there was none, is kept so that the setting can be put back
    // afterwards.
    bool const hadValue = ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", RRF_RT_DWORD,
                                         nullptr, &previous, &size) == ERROR_SUCCESS;
    DWORD const wanted = 144;
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &wanted, sizeof wanted),
        ERROR_SUCCESS);
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Only the two tests whose expectations depend on the DPI are run in the child.
    std::wstring command =
        L"\"" + std::wstring(self) +
        L"\" --gtest_filter=Form1Window.LaysItsControlsOutInTwipsAtTheWindowsDpi:"
        L"Form1Window.DrawsThePictureScaledWithTheLayout";
    ::SetEnvironmentVariableW(L"LUMVEX_EXPECTED_DPI", L"144");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The variable is set only around CreateProcessW, so the child inherits it while the later
    // tests of this process never see it.
    BOOL const started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(L"LUMVEX_EXPECTED_DPI", nullptr);
    // exitCode stays 1 if the child never started. A child still running after two minutes reports
    // STILL_ACTIVE, so the check below fails in both cases.
    DWORD exitCode = 1;
    if (started) {
        UniqueHandle const thread(process.hThread);
        UniqueHandle const child(process.hProcess);
        ::WaitForSingleObject(child.get(), 120000);
        ::GetExitCodeProcess(child.get(), &exitCode);
    }
    // The registry is restored before the asserts, so a failed start does not leave 144 dpi set.
    if (hadValue) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels", REG_DWORD, &previous,
                          sizeof previous);
    } else {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LogPixels");
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(exitCode, 0u) << "the layout test failed at 144 dpi (output above)";
}

}  // namespace
}  // namespace lumvex
