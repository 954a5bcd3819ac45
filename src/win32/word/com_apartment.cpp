#include "win32/word/com_apartment.h"

namespace lumvex {

ComApartment::ComApartment()
    : initResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {
    // Message filters exist only in single-threaded apartments.
    if (SUCCEEDED(initResult)) {
        filterRegistered = SUCCEEDED(::CoRegisterMessageFilter(&busyRetry, &previousFilter));
    }
}

ComApartment::~ComApartment() {
    if (filterRegistered) {
        IMessageFilter* ours = nullptr;
        ::CoRegisterMessageFilter(previousFilter, &ours);
        if (previousFilter != nullptr) {
            previousFilter->Release();  // the registration holds its own reference now
        }
    }
    // Every successful CoInitializeEx, S_FALSE included, needs its CoUninitialize.
    if (SUCCEEDED(initResult)) {
        ::CoUninitialize();
    }
}

}  // namespace lumvex
