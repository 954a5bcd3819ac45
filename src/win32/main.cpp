#include <windows.h>

#include <commctrl.h>

#include "win32/main_window/form1.h"
#include "win32/word/word_document.h"

// Lumvex.exe: Form1 over Microsoft Word. COM lives for the whole program on the window's
// thread, which every Word document needs.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    lumvex::ComApartment const com;
    lumvex::WordDocumentFactory word(com);
    lumvex::Form1 form1(instance, word);
    if (form1.handle() == nullptr) {
        return 1;
    }
    form1.show(show);
    return form1.messageLoop();
}
