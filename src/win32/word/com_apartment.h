#pragma once

#include <objbase.h>

#include "win32/word/busy_retry_filter.h"

namespace lumvex {

// COM for the calling thread, as a single-threaded apartment (the window's thread),
// for as long as this object lives, with calls that a busy server turns away tried
// again for a while. Create one per thread, before any COM object, and let it outlive
// them all.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // S_OK or S_FALSE when COM is usable; RPC_E_CHANGED_MODE when the thread was
    // already set up as multi-threaded, which serves as well.
    HRESULT result() const { return initResult; }
    bool usable() const { return SUCCEEDED(initResult) || initResult == RPC_E_CHANGED_MODE; }

  private:
    HRESULT initResult;
    BusyRetryFilter busyRetry;
    IMessageFilter* previousFilter = nullptr;
    bool filterRegistered = false;
};

}  // namespace lumvex
