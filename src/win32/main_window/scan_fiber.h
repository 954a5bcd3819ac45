#pragma once

#include <windows.h>

#include <functional>

#include "io/event_pump.h"

namespace lumvex {

// Runs a scan on a fiber of its own, so that a modal loop of the window does not hold it
// up. An open menu or a window being moved runs the system's own loop inside one of the
// scan's event passes, and the scan, further down the same stack, would wait until the
// menu closes. On its own fiber the scan gives each event pass back to the window's fiber;
// while such a loop runs there, its timer messages (`resumeSlice`) let the scan do its next
// stretch of work, up to its next event pass, and return.
//
// Everything still runs on the window's thread, one fiber at a time.
class ScanFiber {
  public:
    explicit ScanFiber(EventPump& windowPump);
    ~ScanFiber();
    ScanFiber(const ScanFiber&) = delete;
    ScanFiber& operator=(const ScanFiber&) = delete;

    // Runs `work` on the scan's fiber until it ends, with every event pass it asks for
    // through `pump()` made here, on the calling fiber, by `windowPump`.
    void run(const std::function<void()>& work);

    // The pump for the work.
    EventPump& pump() { return scanPump; }

    // The scan waits for an event pass in which the window may be in a modal loop.
    bool waiting() const { return scanFiber != nullptr && !finished && inPass && !inSlice; }

    // From the window, inside a modal loop during an event pass: lets the scan work up to its
    // next event pass, which `since` answers (what happened since its last one). Does
    // nothing unless the scan is `waiting`.
    void resumeSlice(PumpResult since);

  private:
    // An event pass asked for on the scan's fiber goes to the window's fiber.
    class ScanPump final : public EventPump {
      public:
        explicit ScanPump(ScanFiber& owner) : owner(owner) {}
        PumpResult processEvents() override;

      private:
        ScanFiber& owner;
    };

    static void CALLBACK scanMain(void* self);

    EventPump& windowPump;
    ScanPump scanPump{*this};
    void* windowFiber = nullptr;
    void* scanFiber = nullptr;
    const std::function<void()>* work = nullptr;
    PumpResult passResult = PumpResult::Continue;
    bool finished = false;
    bool inPass = false;   // the window's fiber is in an event pass for the scan
    bool inSlice = false;  // the scan works inside such a pass
};

}  // namespace lumvex
