#pragma once

#include <oaidl.h>
#include <objidl.h>

#include "win32/word/com_ptr.h"

namespace lumvex {

// A hidden Word that can still be told to quit while the window's thread may make no call
// of its own: inside a message sent from another thread (the end of the session is one),
// COM turns every outgoing call away (RPC_E_CANTCALLOUT_ININPUTSYNCCALL), and once that
// message is answered the process may be ended. A posted message would come too late, as a
// thread takes the sent messages first. So a reference to the application is marshaled
// while calls are allowed, and the quit goes through a thread of its own in the
// multi-threaded apartment, which the sent message does not bind; the window's thread
// waits for it, and so answers only once Word is told.
class QuitFromElsewhere {
  public:
    // Marshals `application` for another thread; if that fails, the quit is made directly.
    explicit QuitFromElsewhere(IDispatch& application);
    ~QuitFromElsewhere();
    QuitFromElsewhere(const QuitFromElsewhere&) = delete;
    QuitFromElsewhere& operator=(const QuitFromElsewhere&) = delete;

    // Tells Word to quit without saving (`Quit(wdDoNotSaveChanges)`): from the calling
    // thread when it may call out, otherwise from a thread of its own, waited for.
    void quit(IDispatch& application);

  private:
    ComPtr<IStream> marshaled;
};

}  // namespace lumvex
