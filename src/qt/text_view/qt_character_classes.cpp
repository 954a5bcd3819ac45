#include "qt/text_view/qt_character_classes.h"

#include <QChar>
#include <cstdint>

namespace lumvex {

std::unique_ptr<CharacterClasses> makeQtCharacterClasses() {
    auto classes = std::make_unique<CharacterClasses>();
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        // Simple folding keeps one unit per unit, so matches keep the needle's length.
        auto const folded = QChar::toCaseFolded(unit);
        classes->folded[unit] = static_cast<char16_t>(folded < 0x10000 ? folded : unit);
        QChar const c(static_cast<char16_t>(unit));
        classes->wordUnit[unit] = unit == u'_' || c.isLetterOrNumber() || c.isMark();
    }
    return classes;
}

}  // namespace lumvex
