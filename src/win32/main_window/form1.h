#pragma once

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <memory>

#include "app/open_command.h"
#include "scan/byte_scan.h"
#include "win32/main_window/window_seams.h"

namespace lumvex {

class EventPassingDocuments;
class HeldDocuments;
class NoteWindow;
class ScanFiber;

// The main window: three options, the progress bar, the picture and the "&Datei" menu,
// built from the platform's own controls. Places and sizes are kept in twips and turned
// into pixels with the window's DPI. Closing it ends the program and a running scan;
// Word windows already shown stay open.
class Form1 final : private FileScan, private UserMessages {
  public:
    // Control and menu identifiers, as WM_COMMAND and GetDlgItem see them.
    static constexpr int kCheck1 = 101;
    static constexpr int kCheck2 = 102;
    static constexpr int kCheck3 = 103;
    static constexpr int kProgressBar1 = 104;
    static constexpr int kOeffnenMnu = 201;
    static constexpr int kBeendenMnu = 202;

    // `documents` is `WordDokuAnlegen`: it must outlive the window.
    Form1(HINSTANCE instance, DocumentFactory& documents);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND handle() const { return window; }
    void show(int how);
    // The program's message loop, until the window is gone or WM_QUIT arrives; returns
    // the exit code.
    int messageLoop();

    // Opens `path` as if it had been chosen in the dialog: for the file named at start-up.
    // Dropped files take the same way.
    void openFile(const std::filesystem::path& path);

    // Tests put a stand-in for `CommonDialog1` here, and pace the scan more finely.
    void setFileDialog(std::unique_ptr<FileDialog> dialog);
    void setScanPacing(const ScanPacing& value) { pacing = value; }
    OpenOutcome lastOutcome() const { return outcome; }
    // Where the picture is drawn, in client pixels at the window's DPI.
    RECT picturePlace() const;

  private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void createMenu();
    void layOut(UINT dpi);
    void load();
    void paint(HDC dc) const;
    void open();
    void openDropped(HDROP drop);
    void explainShortResult(const ScanSummary& summary);
    void endSession();

    ScanResult scan(const std::filesystem::path& path, OutputDocument& document) override;
    Status checkReadable(const std::filesystem::path& path) override;
    void showError(const std::string& message) override;
    void showBusy(const std::string& message) override;

    HINSTANCE instance;
    HWND window = nullptr;
    HWND check1 = nullptr;
    HWND check2 = nullptr;
    HWND check3 = nullptr;
    HWND progressBar1 = nullptr;
    HWND focused = nullptr;  // the control that gets the focus back on activation
    HFONT font = nullptr;
    HBITMAP picture = nullptr;
    UINT layoutDpi = 96;  // the DPI the window was last laid out for
    std::unique_ptr<FileDialog> commonDialog1;
    std::unique_ptr<HeldDocuments> documents;
    std::unique_ptr<NoteWindow> busyNote;
    std::unique_ptr<CheckBoxOptions> options;
    std::unique_ptr<ProgressBarSink> progress;
    PumpState pumpState;
    std::unique_ptr<Win32EventPump> pump;
    std::unique_ptr<ScanFiber> scanFiber;  // the scan runs here, apart from modal loops
    std::unique_ptr<EventPassingDocuments> eventPassing;
    std::unique_ptr<OpenCommand> openCommand;
    ScanPacing pacing;
    OpenOutcome outcome = OpenOutcome::Cancelled;
};

}  // namespace lumvex
