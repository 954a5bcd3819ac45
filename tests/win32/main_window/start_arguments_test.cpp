/*
 * Runs each command line through readStartArguments and compares the file it finds and its tooMany
 * flag with the expected case; the program path alone yields no file.
 */
#include "win32/main_window/start_arguments.h"

#include <gtest/gtest.h>

namespace lumvex {
namespace {

TEST(StartArguments, TakesOneFileAndRefusesMore) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* file;  // null: none
        bool tooMany;
    };
    // An empty quoted argument counts as no file, and two files give no file at all but set
    // tooMany.
    Case const cases[] = {
        {L"\"C:\\Programme\\Lumvex\\Lumvex.exe\"", nullptr, false},
        // As Explorer quotes a dropped file with spaces in its name.
        {L"\"C:\\Programme\\Lumvex\\Lumvex.exe\" \"C:\\Eigene Dateien\\a b.txt\"",
         L"C:\\Eigene Dateien\\a b.txt", false},
        {L"Lumvex.exe C:\\x.bin", L"C:\\x.bin", false},
        {L"Lumvex.exe \"\"", nullptr, false},
        {L"Lumvex.exe C:\\x.bin C:\\y.bin", nullptr, true},
    };
    for (auto const& c : cases) {
        auto const arguments = readStartArguments(c.commandLine);
        EXPECT_EQ(arguments.tooMany, c.tooMany) << c.commandLine;
        if (c.file == nullptr) {
            EXPECT_FALSE(arguments.file) << c.commandLine;
        } else {
            // ASSERT returns from the whole test, so an empty file ends the remaining cases
            // instead of being dereferenced on the next line.
            ASSERT_TRUE(arguments.file) << c.commandLine;
            EXPECT_EQ(arguments.file->wstring(), c.file);
        }
    }
}

}  // namespace
}  // namespace lumvex
