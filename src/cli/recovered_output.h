#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ansi_code_page.h"
#include "cli/command_line.h"
#include "cli/output_stream.h"
#include "recovery/recovered_text.h"

namespace lumvex::cli {

// Writes recovered text as UTF-8, or in the ANSI code page, where a character the code
// page lacks becomes "?" and is counted.
class RecoveredOutput final : public recovery::RecoveredText {
  public:
    RecoveredOutput(OutputStream& stream, Encoding encoding, const AnsiTable& table);

    Status write(std::u16string_view text) override;
    // Passes on what is still buffered.
    Status flush();

    std::int64_t unmappable() const { return missing; }
    bool wroteAnything() const { return wrote; }

  private:
    OutputStream& stream;
    Encoding encoding;
    std::vector<std::int16_t> ansiByte;  // per UTF-16 unit: its byte, or -1
    bool asciiAsIs = true;               // U+0000..U+007F are written as they are
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    std::int64_t missing = 0;
    bool wrote = false;
};

}  // namespace lumvex::cli
