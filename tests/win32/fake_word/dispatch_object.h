#pragma once

#include <oaidl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fake_word_state.h"

// One automation object of the stand-in: reference counting, name lookup (ignoring
// case, as Word does) and the checks of Invoke's calling convention; subclasses give
// the behaviour of their members.
class DispatchObject : public IDispatch {
  public:
    DispatchObject(FakeWordState& state, std::vector<std::wstring> members);
    virtual ~DispatchObject();
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override;

  protected:
    struct Call {
        const std::wstring& member;
        WORD flags;
        std::vector<VARIANT*> arguments;  // in their natural order, named ones left out
        bool propertyPut;                 // a write that named its value as it must
        VARIANT* result;
        EXCEPINFO* exception;
    };
    virtual HRESULT call(Call& call) = 0;

    // Hands a new object to the caller, who then owns the one reference.
    static HRESULT giveObject(DispatchObject* object, VARIANT* result);

    FakeWordState& state;

  private:
    std::vector<std::wstring> members;
    ULONG references = 1;
};
