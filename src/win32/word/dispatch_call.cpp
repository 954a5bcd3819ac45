/*
 * Makes late-bound IDispatch calls by member name and turns every failure into a DocumentFailed
 * error that names the member. invoke looks the DISPID up with dispatchIdOf and then calls
 * invokeById. Callers that repeat a call can keep the id and call invokeById directly. invokeById
 * reverses the arguments, adds the named DISPID_PROPERTYPUT slot for writes, and passes any
 * exception details to describeComFailure. invokeForObject builds on invoke and hands the returned
 * object out as a ComPtr holding its own reference.
 */
#include "win32/word/dispatch_call.h"

#include <string>
#include <vector>

#include "win32/word/com_failure_text.h"

namespace lumvex {
namespace {

// The member name is set in German quotation marks, and the reason ends with a full stop after the
// failure text.
Error callFailed(std::wstring_view member, const std::string& why) {
    return Error{ErrorCode::DocumentFailed,
                 {},
                 "Der Aufruf \u201E" + toUtf8(member) + "\u201C schlug fehl: " + why + "."};
}

// Owns what Invoke may leave in an EXCEPINFO.
struct ExceptionInfo {
    // Zero-initialised, so all three BSTR fields start null and freeing them does nothing when
    // Invoke leaves them unfilled.
    EXCEPINFO info{};
    ~ExceptionInfo() {
        ::SysFreeString(info.bstrSource);
        ::SysFreeString(info.bstrDescription);
        ::SysFreeString(info.bstrHelpFile);
    }
};

WORD flagsOf(CallKind kind) {
    switch (kind) {
        case CallKind::Method:
            // Word's collections expose `Item` as a method, but some servers as a property.
            return DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        case CallKind::Get:
            return DISPATCH_PROPERTYGET;
        case CallKind::Put:
            return DISPATCH_PROPERTYPUT;
    }
    // Reached only for a value outside the enum, since the switch covers all three kinds.
    return DISPATCH_METHOD;
}

}  // namespace

Status dispatchIdOf(IDispatch& object, std::wstring_view member, DISPID& id) {
    // GetIDsOfNames needs a mutable, NUL-terminated name, which a string_view does not guarantee,
    // so the name is copied.
    std::wstring name(member);
    LPOLESTR names[] = {name.data()};
    HRESULT const result = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) {
        return callFailed(member, describeComFailure(result));
    }
    return Status::success();
}

Status invokeById(IDispatch& object, DISPID id, std::wstring_view member, CallKind kind,
                  std::initializer_list<const UniqueVariant*> arguments, UniqueVariant* result) {
    // Invoke wants the arguments last to first. The copies are shallow: the callers'
    // variants keep owning what they hold, and Invoke changes none of them.
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size());
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it) {
        // For example, arguments {a, b} reach Invoke as [b, a].
        reversed.push_back(*(*it)->get());
    }
    DISPID putId = DISPID_PROPERTYPUT;
    // Starts with no named arguments. rgvarg points into reversed, which must stay alive until
    // Invoke returns.
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (kind == CallKind::Put) {
        // A property write must name its value as the DISPID_PROPERTYPUT argument.
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    ExceptionInfo exception;
    UINT badArgument = 0;
    // Invoke always gets a slot for a result, even when the caller wants none; ignored clears
    // whatever lands there.
    UniqueVariant ignored;
    HRESULT const outcome = object.Invoke(
        id, IID_NULL, LOCALE_USER_DEFAULT, flagsOf(kind), &parameters,
        (result != nullptr ? result : &ignored)->get(), &exception.info, &badArgument);
    if (FAILED(outcome)) {
        // A server may put off filling in the exception details. The callback has to run before
        // the description is read, or the text may be empty.
        if (outcome == DISP_E_EXCEPTION && exception.info.pfnDeferredFillIn != nullptr) {
            exception.info.pfnDeferredFillIn(&exception.info);
        }
        return callFailed(member, describeComFailure(outcome, &exception.info));
    }
    return Status::success();
}

Status invoke(IDispatch& object, std::wstring_view member, CallKind kind,
              std::initializer_list<const UniqueVariant*> arguments, UniqueVariant* result) {
    DISPID id = DISPID_UNKNOWN;
    if (auto status = dispatchIdOf(object, member, id); !status) {
        return status;
    }
    return invokeById(object, id, member, kind, arguments, result);
}

Status invokeForObject(IDispatch& object, std::wstring_view member, CallKind kind,
                       std::initializer_list<const UniqueVariant*> arguments,
                       ComPtr<IDispatch>& result) {
    UniqueVariant value;
    if (auto status = invoke(object, member, kind, arguments, &value); !status) {
        return status;
    }
    // A call that returns nothing, a non-object or a null object counts as a failure, so callers
    // may dereference result without checking.
    if (value.get()->vt != VT_DISPATCH || value.get()->pdispVal == nullptr) {
        return callFailed(member, "Microsoft Word lieferte kein Objekt zur\u00FCck");
    }
    result = ComPtr<IDispatch>::adopt(value.get()->pdispVal);
    // Afterwards result owns one reference and the variant another, so both releases balance when
    // value is cleared.
    value.get()->pdispVal->AddRef();  // the variant keeps and releases its own reference
    return Status::success();
}

}  // namespace lumvex
