// A stand-in for Microsoft Word as an out-of-process automation server, for tests.
// "fake_word /RegServer" registers it for the current user as "Word.Application";
// COM starts it with "-Embedding" and it serves one application object, then ends.
#include <objbase.h>
#include <windows.h>

#include <string>

#include "word_objects.h"

namespace {

// Ours alone: the stand-in never pretends to be Word's own class.
constexpr CLSID kFakeWordClass = {
    0x6edae683, 0x3e69, 0x45f8, {0xa4, 0xd0, 0x81, 0x1c, 0x10, 0x94, 0x6e, 0xa8}};
constexpr wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{6EDAE683-3E69-45F8-A4D0-811C10946EA8}";
constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\Word.Application";

class ApplicationFactory final : public IClassFactory {
  public:
    explicit ApplicationFactory(FakeWordState& state) : state(state) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on main's stack for the whole run.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        if (state.refusesCreation()) {
            ::PostQuitMessage(0);
            return E_ACCESSDENIED;
        }
        DispatchObject* application = newApplication(state);
        HRESULT const result = application->QueryInterface(iid, object);
        application->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  private:
    FakeWordState& state;
};

bool setValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return ::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool registerIn(HKEY root) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring const classId = L"{6EDAE683-3E69-45F8-A4D0-811C10946EA8}";
    return setValue(root, kProgIdKey, nullptr, L"Lumvex stand-in for Word") &&
           setValue(root, std::wstring(kProgIdKey) + L"\\CLSID", nullptr, classId) &&
           setValue(root, kClassKey, nullptr, L"Lumvex stand-in for Word") &&
           setValue(root, std::wstring(kClassKey) + L"\\ProgID", nullptr, L"Word.Application") &&
           setValue(root, std::wstring(kClassKey) + L"\\LocalServer32", nullptr,
                    L"\"" + std::wstring(self) + L"\"");
}

// Per user, as Windows reads it without admin rights; and for the machine where we
// may, since Wine looks classes up there only.
int registerServer() {
    bool const forUser = registerIn(HKEY_CURRENT_USER);
    bool const forMachine = registerIn(HKEY_LOCAL_MACHINE);
    return forUser || forMachine ? 0 : 1;
}

int unregisterServer() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        ::RegDeleteTreeW(root, kClassKey);
        ::RegDeleteTreeW(root, kProgIdKey);
    }
    return 0;
}

int serve() {
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 1;
    }
    int exitCode = 1;
    {
        FakeWordState state;
        ApplicationFactory factory(state);
        DWORD cookie = 0;
        // One application object per process, as each automation start gets a Word of its own.
        if (SUCCEEDED(::CoRegisterClassObject(kFakeWordClass, &factory, CLSCTX_LOCAL_SERVER,
                                              REGCLS_SINGLEUSE, &cookie))) {
            // Gives up if nobody comes for the object.
            ::SetTimer(nullptr, 0, 60000, nullptr);
            MSG message;
            while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (message.message == WM_TIMER && message.hwnd == nullptr && state.idle()) {
                    break;
                }
                if (state.endsByQuit(message)) {
                    state.endingByQuit();
                    break;
                }
                ::DispatchMessageW(&message);
            }
            ::CoRevokeClassObject(cookie);
            state.serverEnding();
            // Done, and said so. Under Wine, COM's clean-up can wait long for a client that
            // has gone, and a process that lingers holds the test's output open, so that the
            // test runner waits for it; nothing is left to tidy that the system does not.
            ::TerminateProcess(::GetCurrentProcess(), 0);
            exitCode = 0;
        }
    }
    ::CoUninitialize();
    return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    std::wstring const arguments(commandLine);
    if (arguments.find(L"RegServer") != std::wstring::npos &&
        arguments.find(L"Unreg") == std::wstring::npos) {
        return registerServer();
    }
    if (arguments.find(L"UnregServer") != std::wstring::npos) {
        return unregisterServer();
    }
    return serve();
}
