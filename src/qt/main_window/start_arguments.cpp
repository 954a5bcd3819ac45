/*
 * Turns byte arguments, program name first, into one optional file or a refusal of several.
 */
#include "qt/main_window/start_arguments.h"

namespace lumvex {

StartArguments readStartArguments(const std::vector<std::string>& arguments) {
    StartArguments line;
    if (arguments.size() > 2) {
        line.tooMany = true;
    } else if (arguments.size() == 2 && !arguments[1].empty()) {
        line.file = std::filesystem::path(arguments[1]);
    }
    return line;
}

}  // namespace lumvex
