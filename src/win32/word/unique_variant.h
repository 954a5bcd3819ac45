#pragma once

#include <oleauto.h>

#include <string_view>

#include "win32/word/unique_bstr.h"

namespace lumvex {

// A VARIANT that is initialised when made and cleared when it goes out of scope,
// together with what it owns (a BSTR, an interface reference).
class UniqueVariant {
  public:
    UniqueVariant() { ::VariantInit(&value); }
    ~UniqueVariant() { ::VariantClear(&value); }
    // A VARIANT moves by a bitwise copy; the source is left empty.
    UniqueVariant(UniqueVariant&& other) noexcept : value(other.value) {
        ::VariantInit(&other.value);
    }
    UniqueVariant& operator=(UniqueVariant&&) = delete;
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;

    static UniqueVariant boolean(bool on) {
        UniqueVariant result;
        result.value.vt = VT_BOOL;
        result.value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return result;
    }
    static UniqueVariant int32(LONG number) {
        UniqueVariant result;
        result.value.vt = VT_I4;
        result.value.lVal = number;
        return result;
    }
    // Null `bstrVal` when out of memory; the caller checks with `holdsText`.
    static UniqueVariant text(std::u16string_view characters) {
        UniqueVariant result;
        result.value.vt = VT_BSTR;
        result.value.bstrVal = UniqueBstr(characters).release();
        return result;
    }
    bool holdsText() const { return value.vt == VT_BSTR && value.bstrVal != nullptr; }

    VARIANT* get() { return &value; }
    const VARIANT* get() const { return &value; }

  private:
    VARIANT value;
};

}  // namespace lumvex
