#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumvex {

// What `lumvex [FILE]` asks for, once Qt has taken its own options out.
struct StartArguments {
    // To open at start-up as if chosen in the dialog: the name's bytes as given, so that
    // a name that is not UTF-8 still names its file.
    std::optional<std::filesystem::path> file;
    bool tooMany = false;  // more than one file: refused, the open command takes one
};

// `arguments` are the program's arguments as bytes, the program's name first.
StartArguments readStartArguments(const std::vector<std::string>& arguments);

}  // namespace lumvex
