#include "win32/word/quit_from_elsewhere.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "base/unique_handle_win32.h"
#include "win32/word/dispatch_call.h"

namespace lumvex {
namespace {

constexpr LONG kWdDoNotSaveChanges = 0;
// Word answers a quit at once; a Word that hangs must not keep the session waiting.
constexpr DWORD kQuitWaitMs = 5000;

void callQuit(IDispatch& application) {
    auto const saveChanges = UniqueVariant::int32(kWdDoNotSaveChanges);
    (void)invoke(application, L"Quit", CallKind::Method, {&saveChanges});
}

// Runs in a thread of its own: takes the application out of the stream, which the thread
// owns, and tells it to quit.
DWORD WINAPI quitInOwnApartment(void* data) {
    auto* const stream = static_cast<IStream*>(data);
    if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        stream->Release();
        return 1;
    }
    {
        ComPtr<IDispatch> application;
        if (SUCCEEDED(::CoGetInterfaceAndReleaseStream(
                stream, IID_IDispatch, reinterpret_cast<void**>(application.put())))) {
            callQuit(*application.get());
        }
    }
    ::CoUninitialize();
    return 0;
}

}  // namespace

QuitFromElsewhere::QuitFromElsewhere(IDispatch& application) {
    if (FAILED(::CoMarshalInterThreadInterfaceInStream(IID_IDispatch, &application,
                                                       marshaled.put()))) {
        marshaled.reset();
    }
}

QuitFromElsewhere::~QuitFromElsewhere() {
    // Taken out here again, which gives back what the marshaling held.
    if (marshaled) {
        ComPtr<IDispatch> again;
        (void)::CoGetInterfaceAndReleaseStream(marshaled.release(), IID_IDispatch,
                                               reinterpret_cast<void**>(again.put()));
    }
}

void QuitFromElsewhere::quit(IDispatch& application) {
    if (!::InSendMessage() || !marshaled) {
        callQuit(application);
        return;
    }
    // The stream goes with the thread, which takes the application out of it.
    IStream* const stream = marshaled.get();
    UniqueHandle const thread(::CreateThread(nullptr, 0, &quitInOwnApartment, stream, 0, nullptr));
    if (!thread.valid()) {
        return;  // nothing else can reach Word from here
    }
    (void)marshaled.release();
    ::WaitForSingleObject(thread.get(), kQuitWaitMs);
}

}  // namespace lumvex
