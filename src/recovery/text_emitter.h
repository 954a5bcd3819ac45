#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ansi_code_page.h"
#include "kernels/salvage_kernels.h"
#include "recovery/recovered_text.h"

namespace lumvex::recovery {

// Where the line writer stands after the units written so far.
struct LineState {
    bool atLineStart = true;
    bool afterSoft = false;  // a control, written as one space (or nothing at a line's start)
    bool afterCr = false;    // so that an LF right after is no second line break

    void afterText() { atLineStart = afterSoft = afterCr = false; }
};

// Turns the bytes of accepted runs into lines: CR, LF and CR LF become one line break,
// other controls one space, and no line is left empty.
class TextEmitter {
  public:
    explicit TextEmitter(RecoveredText& out, const SalvageKernels& kernels = bestSalvageKernels());

    // The units of a run, or of its next part, from `bytes`: 1 byte each or 2 (little endian).
    Status units(const std::uint8_t* bytes, std::size_t count, int width);
    // Ends the run's line.
    Status endLine();
    Status flush();

  private:
    Status put(char16_t unit);
    // Units that need no decision (no control, no line break), appended as they are.
    std::size_t plainPrefix(const std::uint8_t* bytes, std::size_t count, int width);
    // 16-bit units from `done` on, a step at a time, as long as the controls in them stand
    // alone.
    Status cleanSteps(const std::uint8_t* bytes, std::size_t count, std::size_t& done);

    RecoveredText& out;
    const AnsiTable& table;
    const SalvageKernels& kernels;
    std::unique_ptr<char16_t[]> pending;
    std::size_t pendingCount = 0;
    LineState state;
};

}  // namespace lumvex::recovery
