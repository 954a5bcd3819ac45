#include "output_document/word/com_apartment.h"

namespace lumvex {

ComApartment::ComApartment()
    : initResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}

ComApartment::~ComApartment() {
    // Every successful CoInitializeEx, S_FALSE included, needs its CoUninitialize.
    if (SUCCEEDED(initResult)) {
        ::CoUninitialize();
    }
}

}  // namespace lumvex
