#pragma once

#include <objbase.h>

namespace lumvex {

// Word turns calls away while it is busy (starting up, or showing a dialog of its
// own). This message filter of the calling thread tries a call again for a while
// before the caller is told that Word is busy. (Wine never turns a call away, so only
// Windows exercises this.)
class BusyRetryFilter final : public IMessageFilter {
  public:
    static constexpr DWORD kRetryEveryMs = 100;
    static constexpr DWORD kGiveUpAfterMs = 30000;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Owned by the apartment, which outlives its registration.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override;
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override;
};

}  // namespace lumvex
