/*
 * Provides the IDispatch plumbing shared by every automation object of the fake Word server. It
 * counts references and deletes the object when the count reaches zero. It maps member names to
 * ids case-insensitively by their position in the member list. Invoke checks the id and the
 * named-argument convention before handing a Call to the subclass's call. Construction and
 * destruction report to the shared FakeWordState, which counts live objects.
 */
#include "dispatch_object.h"

#include <cwchar>

DispatchObject::DispatchObject(FakeWordState& state, std::vector<std::wstring> members)
    : state(state), members(std::move(members)) {
    state.objectCreated();
}

DispatchObject::~DispatchObject() {
    state.objectDestroyed();
}

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IUnknown and IDispatch yield the same pointer. The added reference belongs to the caller.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() {
    return ++references;
}

ULONG DispatchObject::Release() {
    // The count starts at 1, so the creator holds the first reference. The object is deleted once
    // that reference and every added one are released.
    ULONG const left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    HRESULT outcome = S_OK;
    for (UINT n = 0; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        // Ids are list positions plus one, so members {"Documents", "Quit"} give "quit" the id 2.
        // If a name is listed twice, the later one wins because the loop does not stop at a match.
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (::_wcsicmp(names[n], members[m].c_str()) == 0) {
                ids[n] = static_cast<DISPID>(m + 1);
            }
        }
        // Names that matched keep their ids even when another name is unknown.
        if (ids[n] == DISPID_UNKNOWN) {
            outcome = DISP_E_UNKNOWNNAME;
        }
    }
    return outcome;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                               VARIANT* result, EXCEPINFO* exception, UINT*) {
    // This range check keeps the id - 1 index below within the member list.
    if (id < 1 || static_cast<std::size_t>(id) > members.size() || parameters == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // A put must carry exactly one named argument, DISPID_PROPERTYPUT. Any other call with a named
    // argument is refused.
    bool const put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    bool const namedPut =
        parameters->cNamedArgs == 1 && parameters->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    // Like a real server: a write must name its value, and nothing else may be named.
    if (put ? !namedPut : parameters->cNamedArgs != 0) {
        return DISP_E_PARAMNOTFOUND;
    }
    Call details{members[static_cast<std::size_t>(id - 1)], flags, {}, put, result, exception};
    // rgvarg holds the arguments last to first.
    for (UINT n = parameters->cArgs; n > 0; --n) {
        details.arguments.push_back(&parameters->rgvarg[n - 1]);
    }
    return call(details);
}

// When no result is wanted, the new object's only reference is released, which deletes it.
// Otherwise that reference moves into the VARIANT without an AddRef.
HRESULT DispatchObject::giveObject(DispatchObject* object, VARIANT* result) {
    if (result == nullptr) {
        object->Release();
        return S_OK;
    }
    ::VariantInit(result);
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    return S_OK;
}
