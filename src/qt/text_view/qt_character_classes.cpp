/*
 * Builds per-unit fold and word tables for searching from Qt's Unicode properties, plus a shared
 * boundaries object. Its cluster steps defer to the text-cell helpers, and its kinds split units
 * into blanks, words and signs.
 */
#include "qt/text_view/qt_character_classes.h"

#include <QChar>
#include <cstdint>

#include "qt/text_view/text_cells.h"

namespace lumvex {
namespace {

class QtTextBoundaries final : public TextBoundaries {
  public:
    std::size_t nextCluster(std::u16string_view text, std::size_t position) const override {
        return nextClusterBoundary(text, position);
    }
    std::size_t previousCluster(std::u16string_view text, std::size_t position) const override {
        return previousClusterBoundary(text, position);
    }
    std::size_t clusterStart(std::u16string_view text, std::size_t position) const override {
        return clusterStartAt(text, position);
    }
    Kind kindOf(char16_t unit) const override {
        QChar const c(unit);
        if (c.isSpace()) {
            return Kind::Blank;
        }
        // Underscore joins letters and digits in words; marks do not, unlike in the search table.
        return c.isLetterOrNumber() || unit == u'_' ? Kind::Word : Kind::Sign;
    }
};

}  // namespace

std::unique_ptr<CharacterClasses> makeQtCharacterClasses() {
    auto classes = std::make_unique<CharacterClasses>();
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        // Simple folding keeps one unit per unit, so matches keep the needle's length.
        auto const folded = QChar::toCaseFolded(unit);
        // A fold that leaves the BMP would need a surrogate pair, so the unit keeps itself.
        classes->folded[unit] = static_cast<char16_t>(folded < 0x10000 ? folded : unit);
        QChar const c(static_cast<char16_t>(unit));
        classes->wordUnit[unit] = unit == u'_' || c.isLetterOrNumber() || c.isMark();
    }
    return classes;
}

const TextBoundaries& qtTextBoundaries() {
    // Built once, on first call, and shared.
    static const QtTextBoundaries boundaries;
    return boundaries;
}

}  // namespace lumvex
