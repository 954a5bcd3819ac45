#pragma once

#include <oaidl.h>

#include <string>

#include "base/wide_text_win32.h"

namespace lumvex {

// Why a COM or automation call failed, as a German phrase for the user: the server's
// own description when it gave one, else a text for the code, always with the code.
std::string describeComFailure(HRESULT result, const EXCEPINFO* exception = nullptr);

}  // namespace lumvex
