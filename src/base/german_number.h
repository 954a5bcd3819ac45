#pragma once

#include <cstdint>
#include <string>

namespace lumvex {

// A count with German digit grouping: 1.234.567.
std::string germanNumber(std::int64_t value);

}  // namespace lumvex
