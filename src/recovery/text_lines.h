#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "recovery/recovered_text.h"

namespace lumvex::recovery {

// Writes text a unit at a time as lines for `RecoveredText`: the one writer behind every
// reader of a document's text. Between two pieces of text stands the strongest separator
// asked for since the first (a space, a tab or a line break); separators at a line's start
// and end are left out, so no line is empty.
class TextLines {
  public:
    enum Separator : std::uint8_t { kNone, kSpace, kTab, kLine };

    explicit TextLines(RecoveredText& out);
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    void put(char16_t unit) {
        if (pendingSeparator != kNone) {
            putSeparator();
        }
        buffer[used++] = unit;
        lineOpen = true;
        if (used == kCapacity) {
            flushBuffer();
        }
    }
    // Printable ASCII as it stands.
    void put(std::string_view ascii);
    // A character of the text: a tab as a tab; another control, and a space where white
    // space collapses, as a space between words; a code point beyond the BMP as a surrogate
    // pair; a surrogate or what is no code point not at all.
    void putCharacter(char32_t code, bool spacesCollapse);
    void separate(Separator separator) {
        if (separator > pendingSeparator) {
            pendingSeparator = separator;
        }
    }
    // Ends the open line and passes everything on; returns the first failed write.
    Status flush();

  private:
    static constexpr std::size_t kCapacity = 8192;
    void putSeparator();
    void flushBuffer();

    RecoveredText& out;
    std::unique_ptr<char16_t[]> buffer;
    std::size_t used = 0;
    Separator pendingSeparator = kNone;
    bool lineOpen = false;
    Status status;
};

}  // namespace lumvex::recovery
