#pragma once

#include <windows.h>

#include <commctrl.h>

#include "io/event_pump.h"
#include "io/progress_sink.h"
#include "scan/extract_options.h"

namespace lumvex {

// `ExtractOptions` read live from the three check boxes of `Form1`.
class CheckBoxOptions final : public ExtractOptions {
  public:
    CheckBoxOptions(HWND header, HWND footer, HWND readable)
        : header(header), footer(footer), readable(readable) {}

    bool removeHeader() const override { return checked(header); }
    bool removeFooter() const override { return checked(footer); }
    bool readableOnly() const override { return checked(readable); }

  private:
    static bool checked(HWND box) {
        return ::SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
    }

    HWND header;
    HWND footer;
    HWND readable;
};

// `ProgressBar1` as the scan's progress sink. The bar repaints during the next event pass.
class ProgressBarSink final : public ProgressSink {
  public:
    explicit ProgressBarSink(HWND bar) : bar(bar) {}
    void setProgress(std::int32_t position) override {
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }

  private:
    HWND bar;
};

// Hands one message to its window, through the dialog manager of the top-level window
// that it is for, so that Tab, Enter and Escape work as in a dialog.
inline void dispatchMessage(MSG& message) {
    HWND const root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && ::IsDialogMessageW(root, &message)) {
        return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

// Why the message loop or the pump stopped, for whoever runs the outer loop.
struct PumpState {
    bool windowClosing = false;  // Form1 was destroyed or the session is ending
    bool quitSeen = false;       // a WM_QUIT was taken off the queue inside a pass
    int exitCode = 0;
};

// One pass over the messages pending at the call, through the dialog manager so that Tab
// moves the focus as in the outer loop. The scan stops once the window is closing or the
// quit message came by; the quit message is kept in `state` for the outer loop.
class Win32EventPump final : public EventPump {
  public:
    explicit Win32EventPump(PumpState& state) : state(state) {}

    PumpResult processEvents() override {
        MSG message;
        while (!state.windowClosing && !state.quitSeen &&
               ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                state.quitSeen = true;
                state.exitCode = static_cast<int>(message.wParam);
                break;
            }
            dispatchMessage(message);
        }
        return state.windowClosing || state.quitSeen ? PumpResult::ProgramEnding
                                                     : PumpResult::Continue;
    }

  private:
    PumpState& state;
};

}  // namespace lumvex
