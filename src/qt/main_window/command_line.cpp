/*
 * Turns byte arguments, program name first, into at most one file to open.
 */
#include "qt/main_window/command_line.h"

namespace lumvex {

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.size() > 2) {
        line.tooMany = true;
    } else if (arguments.size() == 2 && !arguments[1].empty()) {
        line.file = std::filesystem::path(arguments[1]);
    }
    return line;
}

}  // namespace lumvex
