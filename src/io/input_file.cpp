/*
 * Turns a path into UTF-8 text for showing in messages.
 */
#include "io/input_file.h"

namespace lumvex {

std::string displayPath(const std::filesystem::path& path) {
    auto const text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace lumvex
