#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "recovery/recovered_text.h"
#include "shared/ansi_code_page.h"

namespace lumvex::recovery {

// Turns the bytes of accepted runs into lines: CR, LF and CR LF become one line break,
// other controls one space, and no line is left empty.
class TextEmitter {
  public:
    explicit TextEmitter(RecoveredText& out);

    // The units of a run, or of its next part, from `bytes`: 1 byte each or 2 (little endian).
    Status units(const std::uint8_t* bytes, std::size_t count, int width);
    // Ends the run's line.
    Status endLine();
    Status flush();

  private:
    Status put(char16_t unit);

    RecoveredText& out;
    const AnsiTable& table;
    std::vector<char16_t> pending;
    bool atLineStart = true;
    bool afterSoft = false;
    bool afterCr = false;
};

}  // namespace lumvex::recovery
