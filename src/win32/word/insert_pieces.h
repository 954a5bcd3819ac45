#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace lumvex {

// How many characters from the front of `text` go to Word in one InsertAfter.
// A NUL always travels alone, so Word sees it exactly as it would from a call per
// character; other runs go together, at most `maxUnits` long, and a surrogate pair
// is never cut in two.
inline std::size_t nextInsertPiece(std::u16string_view text, std::size_t maxUnits) {
    if (text.empty()) {
        return 0;
    }
    if (text.front() == u'\0') {
        return 1;
    }
    std::size_t piece =
        std::min({text.find(u'\0'), text.size(), std::max<std::size_t>(maxUnits, 2)});
    bool const endsInHighSurrogate = text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF;
    if (endsInHighSurrogate && piece < text.size() && piece > 1) {
        --piece;
    }
    return piece;
}

}  // namespace lumvex
