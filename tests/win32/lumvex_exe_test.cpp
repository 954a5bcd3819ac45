// Lumvex.exe as a user gets it: a program of its own, driven from outside through its
// window and the platform's open-file dialog, and the program file's own resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "base/unique_handle_win32.h"
#include "base/wide_text_win32.h"
#include "fake_word_session.h"
#include "form1_fixture.h"
#include "literal_scan.h"
#include "recording_document.h"
#include "temp_folder.h"
#include "win32/main_window/form1.h"

namespace lumvex {
namespace {

using namespace lumvex::testing;

// Lumvex.exe is expected in the folder of the running test program.
std::filesystem::path lumvexExe() {
    return programFolder() / L"Lumvex.exe";
}

// Polls `done` every 20 ms and returns true as soon as it holds, or false once the sleeps add up
// to timeoutMs. With the default 60000 that is at most 3000 sleeps. The time spent inside done()
// is not counted.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    for (int waited = 0; !done(); waited += 20) {
        if (waited >= timeoutMs) {
            return false;
        }
        ::Sleep(20);
    }
    return true;
}

// The running program, ended with the test.
class RunningLumvex {
  public:
    // `arguments` follow the program's name on its command line.
    explicit RunningLumvex(const std::wstring& arguments = {}) {
        // The program path is quoted so that a folder containing spaces stays one argument.
        std::wstring command = L"\"" + lumvexExe().wstring() + L"\"";
        if (!arguments.empty()) {
            command += L" " + arguments;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into its command line, so it gets the string's own buffer. On
        // failure `process` stays invalid, which each test checks first. WaitForInputIdle then
        // gives the program time to reach its message loop before its window is looked for.
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &started)) {
            process = UniqueHandle(started.hProcess);
            // Only the process handle is kept; the thread handle is held just for this block.
            UniqueHandle const thread(started.hThread);
            // The id lets findWindow and findOwnedWindow tell this program's windows from those of
            // another running copy.
            id = started.dwProcessId;
            ::WaitForInputIdle(process.get(), 30000);
        }
    }
    ~RunningLumvex() {
        // The process is terminated, with code 99, only if it is still running: a zero-time wait
        // that times out means it has not ended. A test that failed halfway therefore does not
        // leave the program behind.
        if (process.valid() && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process.get(), 99);
        }
    }
    RunningLumvex(const RunningLumvex&) = delete;
    RunningLumvex& operator=(const RunningLumvex&) = delete;

    // Polls for a window of this class and title until one belongs to this process, for up to
    // waitFor's default minute.
    HWND findWindow() const {
        HWND found = nullptr;
        waitFor([&] {
            found = ::FindWindowW(L"LumvexForm1", L"Lumvex 3");
            DWORD owner = 0;
            ::GetWindowThreadProcessId(found, &owner);
            return found != nullptr && owner == id;
        });
        return found;
    }

    // The exit code once the program has ended by itself, or -1.
    int exitCode(int timeoutMs = 30000) const {
        // -1 also covers a program that is still running after timeoutMs.
        if (::WaitForSingleObject(process.get(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(process.get(), &code);
        return static_cast<int>(code);
    }

    UniqueHandle process;
    DWORD id = 0;
};

// The file name box of the open-file dialog: a combo box's edit in the newer layout,
// a plain edit in the older one.
HWND fileNameBox(HWND dialog) {
    // The combo box is tried first, and its inner Edit is preferred over it. Only without the
    // combo is the plain edit's id used.
    if (HWND const combo = ::GetDlgItem(dialog, 0x47C); combo != nullptr) {
        if (HWND const edit = ::FindWindowExW(combo, nullptr, L"Edit", nullptr)) {
            return edit;
        }
        return combo;
    }
    return ::GetDlgItem(dialog, 0x480);
}

// What a control of another process holds: GetWindowText would give its creation title.
std::wstring controlText(HWND control) {
    // The length is asked first. The buffer gets one extra place for the terminating NUL that
    // WM_GETTEXT writes, and is then cut to the count it reports.
    auto const length = ::SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

TEST(LumvexExe, OpensAFileChosenInThePlatformDialogIntoWord) {
    std::vector<std::uint8_t> bytes(6000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Bytes 0 to 48 are 'A' to 'Z' and then 'A' to 'W'; byte 49, and every 50th byte after it,
        // is a newline.
        bytes[i] = static_cast<std::uint8_t>(i % 50 == 49 ? '\n' : 'A' + i % 26);
    }
    TempFolder folder;
    auto const input = folder.write("eingabe.txt", bytes);
    // The session is set up before the program starts, since the child takes its environment when
    // it is created.
    FakeWordSession word;  // its settings reach the stand-in through Lumvex.exe's environment
    RunningLumvex lumvex;
    ASSERT_TRUE(lumvex.process.valid());
    HWND const form1 = lumvex.findWindow();
    ASSERT_NE(form1, nullptr);
    RECT client{};
    ::GetClientRect(form1, &client);
    // 178 x 168 is the client size at 96 dpi, the same as in Form1Window's layout test.
    EXPECT_EQ(client.right, 178);
    EXPECT_EQ(client.bottom, 168);

    // The command that "Öffne&n" sends (menus cannot be read across processes under Wine).
    UINT const oeffnen = Form1::kOeffnenMnu;
    // The command is posted, not sent, so this thread stays free while the program runs its modal
    // dialog. The lambda returns null if no dialog appears within the wait.
    auto const openDialog = [&] {
        ::PostMessageW(form1, WM_COMMAND, oeffnen, 0);
        HWND dialog = nullptr;
        // Found once it exists; used once it is shown with its controls.
        waitFor([&] {
            // #32770 is the window class of standard dialogs; only one owned by Form1 in this
            // process counts.
            dialog = findOwnedWindow(form1, L"#32770", lumvex.id);
            return dialog != nullptr && ::IsWindowVisible(dialog) && fileNameBox(dialog) != nullptr;
        });
        return dialog;
    };
    HWND const dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The path goes into the name box, and OK is then posted the way a click sends it, with the
    // button's handle as lParam.
    HWND const name = fileNameBox(dialog);
    ASSERT_NE(name, nullptr);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));

    ASSERT_TRUE(waitFor([&] {
        auto const calls = word.calls();
        return std::find(calls.begin(), calls.end(), "Application.Visible=true") != calls.end();
    })) << "the stand-in Word was never revealed";
    MemoryBytes memory(bytes);
    RecordingDocument expected;
    FixedOptions const startUp;
    NullProgress progress;
    NullPump pump;
    // The expected text comes from the same scan code, using FixedOptions' defaults, the system
    // ANSI table, and a progress and a pump that do nothing.
    literalScan(memory, expected, {startUp, progress, pump}, systemAnsiTable());
    EXPECT_EQ(word.text(), u"\r" + expected.text);

    // The next dialog opens with the path confirmed last; cancelling it starts nothing.
    HWND const again = openDialog();
    ASSERT_NE(again, nullptr);
    std::wstring preset;
    // The dialog may fill its name box only after it is visible, so the text is polled for up to
    // 10 seconds.
    waitFor([&] { return !(preset = controlText(fileNameBox(again))).empty(); }, 10000);
    EXPECT_TRUE(preset.ends_with(L"eingabe.txt")) << toUtf8(preset);
    ::PostMessageW(again, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(again); }));

    ::PostMessageW(form1, WM_CLOSE, 0, 0);
    // WM_CLOSE must end the program with code 0. After that the log may hold only one
    // Documents.Add, so the cancelled second dialog created no document.
    EXPECT_EQ(lumvex.exitCode(), 0);
    auto const calls = word.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](auto const& call) { return call.starts_with("Documents.Add"); }),
              1);
}

// As Explorer starts it for a file dropped on the program or opened with it.
TEST(LumvexExe, OpensTheFileNamedOnItsCommandLine) {
    // Lowercase letters with a newline at every 40th byte, so bytes 39, 79 and so on are newlines.
    std::vector<std::uint8_t> bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 40 == 39 ? '\n' : 'a' + i % 26);
    }
    TempFolder folder;
    // The space in the file name checks that the quoted path on the command line reaches the
    // program as one argument.
    auto const input = folder.write("mit Leerzeichen.txt", bytes);
    FakeWordSession word;
    RunningLumvex lumvex(L"\"" + input.wstring() + L"\"");
    ASSERT_TRUE(lumvex.process.valid());
    HWND const form1 = lumvex.findWindow();
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(waitFor([&] {
        auto const calls = word.calls();
        return std::find(calls.begin(), calls.end(), "Application.Visible=true") != calls.end();
    })) << "the stand-in Word was never revealed";
    FixedOptions const startUp;
    // Here the expectation comes from literalText over the same bytes, again with FixedOptions'
    // defaults and one leading carriage return.
    EXPECT_EQ(word.text(), u"\r" + literalText(bytes, startUp));
    ::PostMessageW(form1, WM_CLOSE, 0, 0);
    EXPECT_EQ(lumvex.exitCode(), 0);
}

// Returns an empty vector when the resource is missing. Otherwise it copies the bytes, so the
// result stays usable after the module is freed.
std::vector<char> resource(HMODULE module, const wchar_t* type, const wchar_t* name) {
    HRSRC const found = ::FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    auto const* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    return {data, data + ::SizeofResource(module, found)};
}

// Reads a value from the version block's string table for language 0x0407 and code page 1200, the
// pair the Translation check below expects. It returns empty when the value is missing or has zero
// length.
std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring const path = std::wstring(L"\\StringFileInfo\\040704B0\\") + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        return {};
    }
    return static_cast<const wchar_t*>(value);
}

TEST(LumvexExe, CarriesItsVersionIconAndManifest) {
    auto const path = lumvexExe();
    DWORD ignored = 0;
    DWORD const size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    struct Entry {
        const wchar_t* name;
        const wchar_t* value;
    };
    for (auto const& entry : {Entry{L"FileVersion", L"1.00"}, Entry{L"ProductVersion", L"1.00"},
                              Entry{L"ProductName", L"Lumvex"}, Entry{L"InternalName", L"Lumvex"},
                              Entry{L"OriginalFilename", L"Lumvex.exe"}}) {
        EXPECT_EQ(versionString(info, entry.name), entry.value) << toUtf8(entry.name);
    }
    EXPECT_FALSE(versionString(info, L"CompanyName").empty());
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    auto const* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0407);  // German (Germany)
    EXPECT_EQ(translation[1], 1200);    // Unicode
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &value, &length));
    auto const* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // A high word of 1 with a low word of 0 is file version 1.0, matching the "1.00" string.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);

    // The program is loaded only as data and image resources, so none of its code runs.
    HMODULE const module = ::LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // The icon group: a header of three words, then 14 bytes per image.
    auto const group = resource(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    // 6 is the header's size; its third word is the number of images.
    ASSERT_GE(group.size(), 6u);
    WORD header[3];
    std::memcpy(header, group.data(), sizeof header);
    struct Image {
        int size;
        int bitsPerPixel;
    };
    // The classic three, then 32-bit colour for higher DPI and Explorer's large views.
    Image const expected[] = {{32, 1},  {32, 4},  {16, 4},  {20, 32}, {24, 32},
                              {40, 32}, {48, 32}, {64, 32}, {256, 32}};
    ASSERT_EQ(header[2], std::size(expected));
    // For the nine images expected this means at least 6 + 14 * 9 = 132 bytes.
    ASSERT_GE(group.size(), 6u + 14u * header[2]);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        auto const* entry = reinterpret_cast<const unsigned char*>(group.data() + 6 + 14 * i);
        WORD bits = 0;
        WORD id = 0;
        // In each 14-byte entry the bit count is at offset 6 and the RT_ICON id at offset 12.
        std::memcpy(&bits, entry + 6, 2);
        std::memcpy(&id, entry + 12, 2);
        EXPECT_EQ(entry[0], expected[i].size % 256) << i;  // 256 is written as 0
        EXPECT_EQ(entry[1], expected[i].size % 256) << i;
        EXPECT_EQ(bits, expected[i].bitsPerPixel) << i;
        // The image itself agrees: its bitmap header, or for 256 px its PNG header (8 bits
        // per channel, with alpha), gives the same size and depth.
        auto const image = resource(module, RT_ICON, MAKEINTRESOURCEW(id));
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER)) << i;
        constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // A PNG image is recognised by its eight-byte signature; every other image is read as a
        // bitmap header.
        if (std::memcmp(image.data(), kPng, sizeof kPng) == 0) {
            auto const big = [&](std::size_t at) {
                auto const* b = reinterpret_cast<const unsigned char*>(image.data() + at);
                // Reads a big-endian 32-bit value. IHDR's width is at byte 16 and its height at
                // byte 20, after the signature and the chunk's length and type.
                return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            };
            EXPECT_EQ(big(16), expected[i].size) << i;  // IHDR: width, height, depth, type
            EXPECT_EQ(big(20), expected[i].size) << i;
            EXPECT_EQ(image[24], 8) << i;
            EXPECT_EQ(image[25], 6) << i;  // red, green, blue and alpha
            continue;
        }
        BITMAPINFOHEADER bitmap;
        std::memcpy(&bitmap, image.data(), sizeof bitmap);
        EXPECT_EQ(bitmap.biWidth, expected[i].size) << i;
        EXPECT_EQ(bitmap.biHeight, 2 * expected[i].size) << i;  // colours, then the mask
        EXPECT_EQ(bitmap.biBitCount, expected[i].bitsPerPixel) << i;
    }
    // Windows picks the sizes out of the group by itself, at any DPI.
    for (int const pixels : {20, 24, 40, 48, 64, 256}) {
        auto* const icon = static_cast<HICON>(
            ::LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, 0));
        ASSERT_NE(icon, nullptr) << pixels;
        ICONINFO parts{};
        ASSERT_TRUE(::GetIconInfo(icon, &parts)) << pixels;
        BITMAP colours{};
        ::GetObjectW(parts.hbmColor, sizeof colours, &colours);
        EXPECT_EQ(colours.bmWidth, pixels);
        EXPECT_EQ(colours.bmBitsPixel, 32) << pixels;
        ::DeleteObject(parts.hbmColor);
        ::DeleteObject(parts.hbmMask);
        ::DestroyIcon(icon);
    }
    EXPECT_EQ(resource(module, RT_BITMAP, MAKEINTRESOURCEW(101)).size(), 22154u - 14u)
        << "the picture, less its file header";

    auto const manifestBytes = resource(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    std::string const manifest(manifestBytes.begin(), manifestBytes.end());
    // Each required manifest entry is looked for as a plain substring.
    for (const char* needed : {"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                               ">PerMonitorV2<", "level=\"asInvoker\""}) {
        EXPECT_NE(manifest.find(needed), std::string::npos) << needed;
    }
    // Without activeCodePage the program runs with the system ANSI code page, which the first
    // test's expected text also uses through systemAnsiTable.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
    ::FreeLibrary(module);
}

// A GUI program that needs no DLL beside it: everything it imports is part of Windows.
TEST(LumvexExe, IsAStaticGuiProgram) {
    // The whole file is read as bytes, and its headers are copied out with memcpy rather than cast
    // in place.
    std::ifstream file(lumvexExe(), std::ios::binary);
    std::vector<char> const bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    // e_lfanew gives the offset of the NT headers, which are read in their 64-bit form.
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    // Import names through the section that holds the import directory.
    auto const importsAt =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The section table starts right after the optional header, whose size the file header gives.
    auto const* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        bytes.data() + dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
        nt.FileHeader.SizeOfOptionalHeader);
    // Maps a relative virtual address to a file offset through the section that contains it, and
    // returns 0 when no section does.
    auto const fileOffset = [&](DWORD rva) -> std::size_t {
        for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            std::memcpy(&section, sections + i, sizeof section);
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.Misc.VirtualSize) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        return 0;
    };
    std::set<std::string> imported;
    // The descriptor array ends with a descriptor whose Name is 0.
    for (std::size_t at = fileOffset(importsAt);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, bytes.data() + at, sizeof descriptor);
        if (descriptor.Name == 0) {
            break;
        }
        std::string name(bytes.data() + fileOffset(descriptor.Name));
        // Names are lowercased so that they compare with the list below whatever case the file
        // uses.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(::tolower(c)); });
        imported.insert(name);
    }
    std::set<std::string> const windows = {
        "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll",  "kernel32.dll", "msvcrt.dll",
        "ole32.dll",    "oleaut32.dll", "shell32.dll",  "user32.dll", "version.dll"};
    for (auto const& name : imported) {
        // The api-ms-win- sets are also accepted as part of the system.
        EXPECT_TRUE(windows.contains(name) || name.starts_with("api-ms-win-"))
            << name << " does not come with Windows";
    }
    // user32.dll must be among the imports, which also shows that the parse found the import
    // table.
    EXPECT_TRUE(imported.contains("user32.dll"));
}

}  // namespace
}  // namespace lumvex
