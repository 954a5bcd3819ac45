#include "word_objects.h"

namespace {

// Reads an argument as `type`, whatever form the caller sent it in.
bool argumentAs(VARIANT* argument, VARTYPE type, VARIANT& converted) {
    // Coerces instead of checking vt, so any form VariantChangeType can convert is accepted. The
    // caller owns `converted` and clears it after reading a BSTR.
    return SUCCEEDED(::VariantChangeType(&converted, argument, 0, type));
}

// A caller that leaves an optional argument out passes VT_ERROR with DISP_E_PARAMNOTFOUND in its
// place.
bool isOmitted(const VARIANT* argument) {
    return argument->vt == VT_ERROR && argument->scode == DISP_E_PARAMNOTFOUND;
}

class Range final : public DispatchObject {
  public:
    explicit Range(FakeWordState& state)
        : DispatchObject(state, {L"InsertAfter", L"InsertParagraphAfter"}) {}

    // Any member other than InsertParagraphAfter is handled as InsertAfter, since the object
    // answers only these two names. Unlike Bookmarks.Item, InsertAfter takes exactly one argument
    // that already is a BSTR, with no coercion.
    HRESULT call(Call& call) override {
        if (call.member == L"InsertParagraphAfter") {
            if (HRESULT failed =
                    state.enter(call.member, L"Range.InsertParagraphAfter", call.exception);
                FAILED(failed)) {
                return failed;
            }
            state.append(L"\r");
            return S_OK;
        }
        if (call.arguments.size() != 1 || call.arguments[0]->vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        BSTR const text = call.arguments[0]->bstrVal;
        // The length comes from SysStringLen, not from the first NUL, so a piece with embedded NUL
        // characters is kept whole; "a\0b" appends three characters.
        std::wstring_view const piece(text, ::SysStringLen(text));
        // The escaped log line is built only while logging is on, because escaping a long piece
        // costs more than the call itself.
        auto const line =
            state.logging() ? L"Range.InsertAfter(" + escapeForLog(piece) + L")" : std::wstring();
        if (HRESULT failed = state.enter(call.member, line, call.exception); FAILED(failed)) {
            return failed;
        }
        state.append(piece);
        return S_OK;
    }
};

class Bookmark final : public DispatchObject {
  public:
    explicit Bookmark(FakeWordState& state) : DispatchObject(state, {L"Range"}) {}

    HRESULT call(Call& call) override {
        if (HRESULT failed = state.enter(call.member, L"Bookmark.Range", call.exception);
            FAILED(failed)) {
            return failed;
        }
        return giveObject(new Range(state), call.result);
    }
};

class Bookmarks final : public DispatchObject {
  public:
    explicit Bookmarks(FakeWordState& state) : DispatchObject(state, {L"Item"}) {}

    HRESULT call(Call& call) override {
        VARIANT name;
        ::VariantInit(&name);
        if (call.arguments.size() != 1 || !argumentAs(call.arguments[0], VT_BSTR, name)) {
            return DISP_E_TYPEMISMATCH;
        }
        // The name is copied out before VariantClear frees the converted BSTR.
        std::wstring const wanted(name.bstrVal, ::SysStringLen(name.bstrVal));
        ::VariantClear(&name);
        // The call is counted, logged and possibly failed before the name is checked, so an
        // unknown name still shows in the log.
        if (HRESULT failed = state.enter(
                call.member, L"Bookmarks.Item(" + escapeForLog(wanted) + L")", call.exception);
            FAILED(failed)) {
            return failed;
        }
        // Only the predefined bookmark exists in a new document.
        if (::_wcsicmp(wanted.c_str(), L"\\endofdoc") != 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return giveObject(new Bookmark(state), call.result);
    }
};

class Document final : public DispatchObject {
  public:
    explicit Document(FakeWordState& state) : DispatchObject(state, {L"Bookmarks"}) {}

    HRESULT call(Call& call) override {
        if (HRESULT failed = state.enter(call.member, L"Document.Bookmarks", call.exception);
            FAILED(failed)) {
            return failed;
        }
        return giveObject(new Bookmarks(state), call.result);
    }
};

class Documents final : public DispatchObject {
  public:
    explicit Documents(FakeWordState& state) : DispatchObject(state, {L"Add"}) {}

    HRESULT call(Call& call) override {
        // Only the arguments actually given are counted. A call with every optional argument left
        // out logs "Documents.Add(0 arguments)".
        std::size_t given = 0;
        for (auto* argument : call.arguments) {
            given += isOmitted(argument) ? 0 : 1;
        }
        if (HRESULT failed = state.enter(
                call.member, L"Documents.Add(" + std::to_wstring(given) + L" arguments)",
                call.exception);
            FAILED(failed)) {
            return failed;
        }
        return giveObject(new Document(state), call.result);
    }
};

class Application final : public DispatchObject {
  public:
    explicit Application(FakeWordState& state)
        : DispatchObject(state, {L"Visible", L"Documents", L"Quit"}) {}

    // Members other than Visible and Documents are handled as Quit, because the object is
    // registered with just these three names.
    HRESULT call(Call& call) override {
        if (call.member == L"Visible") {
            return visible(call);
        }
        if (call.member == L"Documents") {
            if (HRESULT failed = state.enter(call.member, L"Application.Documents", call.exception);
                FAILED(failed)) {
                return failed;
            }
            return giveObject(new Documents(state), call.result);
        }
        // The SaveChanges value is logged only when the first argument converts to a 32-bit
        // integer. With no argument, or one that won't convert, the log shows
        // "Application.Quit()".
        std::wstring saveChanges = L"";
        VARIANT value;
        ::VariantInit(&value);
        if (!call.arguments.empty() && argumentAs(call.arguments[0], VT_I4, value)) {
            saveChanges = std::to_wstring(value.lVal);
        }
        HRESULT const result =
            state.enter(call.member, L"Application.Quit(" + saveChanges + L")", call.exception);
        // The Quit timer starts only when enter let the call through, so an injected Quit failure
        // keeps the process running.
        if (SUCCEEDED(result)) {
            state.quitCalled();
        }
        return result;
    }

  private:
    // A get reports `shown`. A put needs exactly one argument that converts to VT_BOOL; otherwise
    // it answers DISP_E_TYPEMISMATCH without counting the call.
    HRESULT visible(Call& call) {
        if (!call.propertyPut) {
            if (HRESULT failed = state.enter(call.member, L"Application.Visible?", call.exception);
                FAILED(failed)) {
                return failed;
            }
            // The caller may pass no result slot; the call then still succeeds and is logged.
            if (call.result != nullptr) {
                call.result->vt = VT_BOOL;
                call.result->boolVal = shown ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        }
        VARIANT value;
        ::VariantInit(&value);
        if (call.arguments.size() != 1 || !argumentAs(call.arguments[0], VT_BOOL, value)) {
            return DISP_E_TYPEMISMATCH;
        }
        // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
        bool const on = value.boolVal != VARIANT_FALSE;
        if (HRESULT failed = state.enter(
                call.member, on ? L"Application.Visible=true" : L"Application.Visible=false",
                call.exception);
            FAILED(failed)) {
            return failed;
        }
        // `shown` changes only after enter succeeded, so a failed put leaves the old value.
        shown = on;
        return S_OK;
    }

    // Starts false, so a get before any put reports the application as hidden.
    bool shown = false;
};

}  // namespace

// Each call creates a fresh Application. Every object below it is also created anew per call, so
// two reads of Documents give two distinct objects.
DispatchObject* newApplication(FakeWordState& state) {
    return new Application(state);
}
