#include "win32/word/busy_retry_filter.h"

namespace lumvex {

HRESULT BusyRetryFilter::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
        *object = static_cast<IMessageFilter*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

DWORD BusyRetryFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    return SERVERCALL_ISHANDLED;
}

DWORD BusyRetryFilter::RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) {
    // "Retry later" is worth waiting for; a flat rejection is not.
    if (rejectType == SERVERCALL_RETRYLATER && elapsedMs < kGiveUpAfterMs) {
        return kRetryEveryMs;
    }
    return static_cast<DWORD>(-1);  // cancel: the call fails with RPC_E_CALL_REJECTED
}

DWORD BusyRetryFilter::MessagePending(HTASK, DWORD, DWORD) {
    // Let the window's messages through while Word works, as without a filter.
    return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace lumvex
