#pragma once

#include <windows.h>

#include <string>

namespace lumvex {

// A note beside the main window that holds up nothing: it has no message loop of its own,
// so a running scan goes on while it is shown. "OK", Enter, Escape or the close button
// take it away; the owner's destruction takes it along.
class NoteWindow {
  public:
    NoteWindow(HINSTANCE instance, HWND owner) : instance(instance), owner(owner) {}
    ~NoteWindow();
    NoteWindow(const NoteWindow&) = delete;
    NoteWindow& operator=(const NoteWindow&) = delete;

    // Shows the note, or brings it forward with the new text if it is shown already.
    void show(const std::wstring& caption, const std::wstring& text, HFONT font);
    // Takes the note away if it is shown.
    void close();
    HWND handle() const { return window; }

  private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);

    HINSTANCE instance;
    HWND owner;
    HWND window = nullptr;
};

}  // namespace lumvex
