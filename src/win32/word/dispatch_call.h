#pragma once

#include <oaidl.h>

#include <initializer_list>
#include <string_view>

#include "base/error.h"
#include "win32/word/com_ptr.h"
#include "win32/word/unique_variant.h"

namespace lumvex {

enum class CallKind {
    Method,  // a method, or a parameterised property such as `Item`
    Get,     // a property read
    Put,     // a property write: the one argument is the new value
};

// Late-bound calls through IDispatch. Arguments are given in their natural order;
// failures come back as DocumentFailed errors whose reason names the member and says
// why it failed, in German.

// Looks a member's id up once, for calls that are repeated often.
Status dispatchIdOf(IDispatch& object, std::wstring_view member, DISPID& id);

Status invokeById(IDispatch& object, DISPID id, std::wstring_view member, CallKind kind,
                  std::initializer_list<const UniqueVariant*> arguments = {},
                  UniqueVariant* result = nullptr);

Status invoke(IDispatch& object, std::wstring_view member, CallKind kind,
              std::initializer_list<const UniqueVariant*> arguments = {},
              UniqueVariant* result = nullptr);

// A call whose result is an automation object.
Status invokeForObject(IDispatch& object, std::wstring_view member, CallKind kind,
                       std::initializer_list<const UniqueVariant*> arguments,
                       ComPtr<IDispatch>& result);

}  // namespace lumvex
