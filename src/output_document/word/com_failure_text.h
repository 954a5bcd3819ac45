#pragma once

#include <oaidl.h>

#include <string>

namespace lumvex {

// Why a COM or automation call failed, as a German phrase for the user: the server's
// own description when it gave one, else a text for the code, always with the code.
std::string describeComFailure(HRESULT result, const EXCEPINFO* exception = nullptr);

// UTF-16 text from COM as UTF-8.
std::string toUtf8(std::wstring_view text);

}  // namespace lumvex
