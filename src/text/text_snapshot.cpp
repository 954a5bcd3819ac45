/*
 * Builds the table of where each stretch starts, which `forEachPiece` searches to find the stretch
 * holding a position, and copies ranges out as UTF-16.
 */
#include "text/text_snapshot.h"

#include "text/text_store.h"

namespace lumvex {

TextSnapshot::TextSnapshot(std::vector<TextStretch> stretches,
                           std::vector<std::shared_ptr<const TextStore>> held)
    : parts(std::move(stretches)), held(std::move(held)) {
    starts.reserve(parts.size());
    for (auto const part : parts) {
        // Each start is the total length before its stretch: lengths 3 and 5 give starts 0 and 3,
        // and a length of 8.
        starts.push_back(length);
        length += part.length;
    }
}

std::u16string TextSnapshot::copy(std::size_t position, std::size_t count) const {
    std::u16string out;
    position = std::min(position, length);
    // Clamped to the text: from unit 6 of 8, a count of 5 gives 2 units.
    count = std::min(count, length - position);
    out.reserve(count);
    forEachStretch(position, position + count, [&](std::u16string_view part) { out += part; });
    return out;
}

}  // namespace lumvex
