/*
 * Splits the command line by the platform's quoting rules and keeps the one argument after the
 * program name as the file to open.
 */
#include "win32/main_window/start_arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace lumvex {

StartArguments readStartArguments(const wchar_t* commandLine) {
    StartArguments arguments;
    int count = 0;
    wchar_t** const words = ::CommandLineToArgvW(commandLine, &count);
    if (words == nullptr) {
        return arguments;
    }
    if (count > 2) {
        arguments.tooMany = true;
    } else if (count == 2 && words[1][0] != L'\0') {
        arguments.file = std::filesystem::path(words[1]);
    }
    ::LocalFree(words);
    return arguments;
}

}  // namespace lumvex
