#include "win32/main_window/scan_fiber.h"

namespace lumvex {
namespace {

// The scan's own frames are few; its buffers are on the heap. Committed as it is used.
constexpr SIZE_T kScanStackBytes = 1 << 20;

// GetCurrentFiber reads the thread block through the gs segment, which GCC's bounds check
// takes for an empty array; kept apart so that the warning stays quiet here alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
[[gnu::noinline]] void* currentFiber() {
    return ::GetCurrentFiber();
}
#pragma GCC diagnostic pop

}  // namespace

ScanFiber::ScanFiber(EventPump& windowPump) : windowPump(windowPump) {}

ScanFiber::~ScanFiber() {
    if (scanFiber != nullptr) {
        ::DeleteFiber(scanFiber);
    }
}

void ScanFiber::run(const std::function<void()>& toRun) {
    bool const wasFiber = ::IsThreadAFiber() != FALSE;
    windowFiber = wasFiber ? currentFiber() : ::ConvertThreadToFiber(nullptr);
    scanFiber = windowFiber != nullptr ? ::CreateFiber(kScanStackBytes, &scanMain, this) : nullptr;
    if (scanFiber == nullptr) {
        // No fiber to be had: the work runs here, and holds still under a modal loop.
        toRun();
        return;
    }
    work = &toRun;
    finished = false;
    ::SwitchToFiber(scanFiber);
    while (!finished) {
        inPass = true;
        PumpResult const result = windowPump.processEvents();
        inPass = false;
        if (finished) {
            break;  // it ended in a modal loop's slice
        }
        passResult = result;
        ::SwitchToFiber(scanFiber);
    }
    ::DeleteFiber(scanFiber);
    scanFiber = nullptr;
    work = nullptr;
    if (!wasFiber) {
        ::ConvertFiberToThread();
    }
}

void ScanFiber::resumeSlice(PumpResult since) {
    if (!waiting() || currentFiber() != windowFiber) {
        return;  // also when the scan itself dispatches this, inside a call into Word
    }
    inSlice = true;
    passResult = since;
    ::SwitchToFiber(scanFiber);
    inSlice = false;
}

PumpResult ScanFiber::ScanPump::processEvents() {
    if (owner.scanFiber == nullptr || currentFiber() != owner.scanFiber) {
        return owner.windowPump.processEvents();
    }
    ::SwitchToFiber(owner.windowFiber);
    return owner.passResult;
}

void CALLBACK ScanFiber::scanMain(void* self) {
    auto* owner = static_cast<ScanFiber*>(self);
    (*owner->work)();
    owner->finished = true;
    // A fiber must never return: that would end the thread.
    for (;;) {
        ::SwitchToFiber(owner->windowFiber);
    }
}

}  // namespace lumvex
