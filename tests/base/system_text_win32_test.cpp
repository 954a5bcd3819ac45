/*
 * Windows-only checks of system text. When the system code page is 1252, systemAnsiTable must
 * match the built-in windows1252Table for all 256 bytes. describeSystemError must give fixed
 * German phrases for common Win32 errors and "Systemfehler N" for any other code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "base/ansi_code_page.h"
#include "base/error.h"

namespace lumvex {
namespace {

TEST(SystemAnsiTable, UnderWindows1252MatchesTheBuiltInTable) {
    // The comparison only holds under that code page, so on any other one the test is skipped and
    // reports the code page it found.
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "system code page " << ::GetACP();
    }
    auto const& system = systemAnsiTable();
    auto const& builtIn = windows1252Table();
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(static_cast<int>(system[byte]), static_cast<int>(builtIn[byte]))
            << "byte " << byte;
    }
}

TEST(DescribeSystemError, SaysInGermanWhatWentWrong) {
    struct CodeCase {
        int code;
        const char* text;
    };
    std::array<CodeCase, 7> const cases = {{
        {ERROR_FILE_NOT_FOUND, "Datei nicht gefunden"},
        {ERROR_PATH_NOT_FOUND, "Pfad nicht gefunden"},
        {ERROR_ACCESS_DENIED, "Zugriff verweigert"},
        {ERROR_SHARING_VIOLATION, "Die Datei wird von einem anderen Programm verwendet"},
        {ERROR_DISK_FULL, "Kein Speicherplatz mehr auf dem Datentr\u00E4ger"},
        {ERROR_INVALID_NAME, "Ung\u00FCltiger Dateiname"},
        {ERROR_FILENAME_EXCED_RANGE, "Der Pfad ist zu lang"},
    }};
    for (auto const& c : cases) {
        EXPECT_EQ(describeSystemError(c.code), c.text) << c.code;
    }
    // A code with no phrase of its own falls back to the generic text with its number.
    EXPECT_EQ(describeSystemError(1234567), "Systemfehler 1234567");
}

}  // namespace
}  // namespace lumvex
