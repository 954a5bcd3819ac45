#include "recovery/number_table.h"

#include "base/ansi_code_page.h"
#include "recovery/character_classes.h"

namespace lumvex::recovery {
namespace {

constexpr int kLeastNumbers = 4;  // fields that are numbers
constexpr int kLeastFields = 6;   // fields judged, the first and last not counted

bool isMark(char16_t unit) {
    return unit == 0x07 || unit == u'\t' || unit == u'\n' || unit == 0x0B || unit == u'\r';
}

bool isBlank(char16_t unit) {
    return unit == u' ' || unit == 0xA0 || unit == 0x202F;
}

// What may stand in a number besides digits: signs, separators of groups and decimals,
// dates and times, and the signs after a figure.
bool isNumberPart(char16_t unit) {
    switch (unit) {
        case u'+':
        case u'-':
        case 0x2212:  // minus sign
        case 0x2013:  // en dash, as a minus
        case 0xB1:    // plus-minus sign
        case u'.':
        case u',':
        case u'\'':
        case u':':
        case u'/':
        case u'(':
        case u')':
        case u'%':
        case 0x2030:  // per mille
        case 0x20AC:  // euro sign
        case u'$':
        case 0xA3:  // pound sign
        case 0xA5:  // yen sign
            return true;
        default:
            return isBlank(unit);
    }
}

class FieldShape {
  public:
    void add(char16_t unit) {
        if (isBlank(unit)) {
            return;
        }
        ++visible;
        if (unit >= u'0' && unit <= u'9') {
            ++digits;
        } else if ((unitClasses()[unit] & kLetter) != 0) {
            ++letters;
        } else if (!isNumberPart(unit)) {
            ++others;
        }
    }
    bool empty() const { return visible == 0; }
    bool number() const {
        return digits > 0 && letters == 0 && others == 0 && 2 * digits >= visible;
    }
    bool word() const { return letters > 0 && 2 * letters >= visible; }

  private:
    int visible = 0, digits = 0, letters = 0, others = 0;
};

}  // namespace

bool looksLikeNumberTable(const std::uint8_t* bytes, std::size_t count, int width) {
    auto const& ansi = windows1252Table();
    auto unitAt = [&](std::size_t i) -> char16_t {
        if (width == 1) {
            return ansi[bytes[i]];
        }
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    int fields = 0, numbers = 0, judged = 0, odd = 0;
    FieldShape field;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t const unit = unitAt(i);
        if (!isMark(unit)) {
            field.add(unit);
            continue;
        }
        if (fields++ > 0) {  // the first field may be cut off
            ++judged;
            numbers += field.number() ? 1 : 0;
            odd += field.empty() || field.number() || field.word() ? 0 : 1;
        }
        field = {};
    }
    // At most one field in ten neither a number, a word nor empty.
    return numbers >= kLeastNumbers && judged >= kLeastFields && 10 * odd <= judged;
}

}  // namespace lumvex::recovery
