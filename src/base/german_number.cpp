/*
 * Formats a count with a dot every three digits from the right, keeping the minus sign in front.
 */
#include "base/german_number.h"

#include <cstddef>

namespace lumvex {

std::string germanNumber(std::int64_t value) {
    auto digits = std::to_string(value < 0 ? -value : value);
    // For 1234567 there are 7 digits, so dots go in at 4 and then 1, giving 1.234.567. Inserting
    // from the right keeps earlier positions valid.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ".");
    }
    return value < 0 ? "-" + digits : digits;
}

}  // namespace lumvex
