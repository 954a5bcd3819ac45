#pragma once

#include <cstdint>

namespace lumvex::recovery {

// UTF-8 a byte at a time, for text that damage may have broken: what is not UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, a sequence cut short) is left out, and
// the decoding takes up again at the next byte that can start a character.
class Utf8Decoder {
  public:
    // True when `byte` completes a character, which is then in `code`.
    bool decode(std::uint8_t byte, char32_t& code) {
        if (byte < 0x80) {
            needs = 0;
            code = byte;
            return true;
        }
        if (byte < 0xC0) {
            return continuation(byte, code);
        }
        if (byte < 0xC2) {
            needs = 0;  // overlong two-byte form
        } else if (byte < 0xE0) {
            start(byte & 0x1F, 1);
        } else if (byte < 0xF0) {
            start(byte & 0x0F, 2);
        } else if (byte < 0xF5) {
            start(byte & 0x07, 3);
        } else {
            needs = 0;
        }
        return false;
    }
    // Drops a character begun and not ended.
    void reset() { needs = 0; }
    bool between() const { return needs == 0; }

  private:
    void start(char32_t bits, int more) {
        partial = bits;
        needs = more;
    }
    bool continuation(std::uint8_t byte, char32_t& code) {
        if (needs == 0) {
            return false;
        }
        partial = (partial << 6) | (byte & 0x3F);
        if (--needs == 0) {
            code = partial;
            return true;
        }
        if (needs == 2 && partial < 0x10) {
            needs = 0;  // overlong four-byte form
        } else if (needs == 1 && (partial < 0x20 || (partial >= 0x360 && partial < 0x380))) {
            needs = 0;  // overlong three-byte form, or a surrogate
        }
        return false;
    }

    char32_t partial = 0;
    int needs = 0;
};

}  // namespace lumvex::recovery
