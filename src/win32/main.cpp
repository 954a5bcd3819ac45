#include <windows.h>

#include <commctrl.h>

#include "base/wide_text_win32.h"
#include "win32/main_window/form1.h"
#include "win32/main_window/start_arguments.h"
#include "win32/word/word_document.h"

// Lumvex.exe: Form1 over Microsoft Word. COM lives for the whole program on the window's
// thread, which every Word document needs.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    // `Lumvex.exe FILE`, as Explorer starts it for a file dropped on the program.
    auto const arguments = lumvex::readStartArguments(::GetCommandLineW());
    if (arguments.tooMany) {
        ::MessageBoxW(nullptr, lumvex::toWide(lumvex::kOneFileOnlyMessage).c_str(), L"Lumvex 3",
                      MB_OK | MB_ICONWARNING);
        return 2;
    }
    lumvex::ComApartment const com;
    lumvex::WordDocumentFactory word(com);
    lumvex::Form1 form1(instance, word);
    if (form1.handle() == nullptr) {
        return 1;
    }
    form1.show(show);
    if (arguments.file) {
        form1.openFile(*arguments.file);
    }
    return form1.messageLoop();
}
