#pragma once

namespace lumvex {

enum class PumpResult {
    Continue,
    // The user ended the program inside the event pass: the caller must stop at once.
    ProgramEnding,
};

// One call processes every window event pending at that moment and returns.
// Any handler of the window may run inside it, so options may change there.
class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual PumpResult processEvents() = 0;
};

// For callers without a window.
class NullPump final : public EventPump {
  public:
    PumpResult processEvents() override { return PumpResult::Continue; }
};

}  // namespace lumvex
