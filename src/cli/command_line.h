#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scan/extract_options.h"

namespace lumvex::cli {

enum class Encoding { Utf8, Ansi };

struct CommandLine {
    FixedOptions options;  // all on unless switched off
    Encoding encoding = Encoding::Utf8;
    std::filesystem::path input;
    std::filesystem::path output;  // empty: standard output
    bool help = false;
    bool recover = false;       // salvage runs of text instead of the scan
    std::size_t minLength = 4;  // with `recover`: readable characters a run needs
    bool englishHelp = false;   // --help=en
};

struct ParseResult {
    CommandLine commandLine;
    // German; empty when the arguments were fine. A usage error wins over --help,
    // wherever either stands.
    std::string error;
};

// Reads the arguments after the program name, UTF-8 encoded.
ParseResult parseCommandLine(const std::vector<std::string>& arguments);

// The German help text.
std::string helpText();

// The same help in English, for readers of the English manual page, which is made from
// it. It names the same options as the German text.
std::string englishHelpText();

}  // namespace lumvex::cli
