#pragma once

#include <string>
#include <vector>

namespace lumvex::testing {

// A test's handle on the stand-in Word: registers it once per process, and points the
// instances started while this object lives at a fresh log and text file, optionally
// with a call to fail (see tests/win32/fake_word/fake_word_state.h for the switches).
class FakeWordSession {
  public:
    explicit FakeWordSession(const std::wstring& failSwitch = {});
    ~FakeWordSession();
    FakeWordSession(const FakeWordSession&) = delete;
    FakeWordSession& operator=(const FakeWordSession&) = delete;

    // Every call the stand-ins received, one line each, in order.
    std::vector<std::string> calls() const;
    // The calls once the stand-in has ended, which it does when every reference to its
    // objects is released. If it is still running after `timeoutMs`, the last line says
    // "Server still running", so a leaked reference shows in the comparison.
    std::vector<std::string> callsOnceEnded(int timeoutMs = 10000) const;
    // The document text as it stands after the last call.
    std::u16string text() const;

  private:
    std::wstring folder;
};

// Runs "fake_word.exe /RegServer" from the folder of the running program; false if that fails.
bool registerFakeWord();

}  // namespace lumvex::testing
