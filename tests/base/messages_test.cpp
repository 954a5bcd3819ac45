// The pieces of every message: reasons in German, file names that cannot steer a terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"

namespace lumvex {
namespace {

TEST(PrintableName, EscapesControlsDirectionMarksAndBytesThatAreNotUtf8) {
    struct Case {
        const char* name;
        std::string raw;
        std::string shown;
    };
    for (auto const& c : {
             Case{"plain and umlauts stay",
                  "Stra\xC3\x9F"
                  "e \xE2\x82\xAC.txt",
                  "Stra\xC3\x9F"
                  "e \xE2\x82\xAC.txt"},
             Case{"terminal title sequence", "a\x1B]0;x\x07", "a\\x1B]0;x\\x07"},
             Case{"line break, tab, DEL", "a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},
             Case{"NUL inside", std::string("a\0b", 3), "a\\x00b"},
             Case{"C1 control CSI",
                  "a\xC2\x9B"
                  "2J",
                  "a\\u009B2J"},
             Case{"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "evil\\u202Etxt.exe"},
             Case{"Latin-1 byte", "caf\xE9", "caf\\xE9"},
             Case{"truncated sequence at the end", "a\xE2\x82", "a\\xE2\\x82"},
             Case{"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
             Case{"surrogate half", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
             Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
             Case{"four-byte character stays", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
         }) {
        // Streaming the case name labels any failure with the case it came from.
        EXPECT_EQ(printableName(c.raw), c.shown) << c.name;
    }
}

#ifndef _WIN32
// Every errno value the system knows gets a German phrase of ours or "Systemfehler N",
// never the C library's English.
TEST(DescribeSystemError, EveryCodeIsGermanOrANumber) {
    int named = 0;
    // Codes that fall back to "Systemfehler N" are skipped. Every other code must contain neither
    // the C library's English text for that code nor "Unknown".
    for (int code = 1; code < 200; ++code) {
        auto const text = describeSystemError(code);
        if (text == "Systemfehler " + std::to_string(code)) {
            continue;
        }
        ++named;
        std::string const english = std::strerror(code);
        EXPECT_EQ(text.find(english), std::string::npos) << code << ": " << text;
        EXPECT_EQ(text.find("Unknown"), std::string::npos) << code;
    }
    for (int code : {ENXIO, EBADF, EPIPE, ENOSPC, EACCES, ELOOP, ENAMETOOLONG, EROFS}) {
        // `rfind` from position 0 tests for a prefix, so each of these common codes needs a phrase
        // of its own rather than the numbered fallback.
        EXPECT_NE(describeSystemError(code).rfind("Systemfehler", 0), 0u) << code;
    }
    // Guards against most codes silently falling back to the number.
    EXPECT_GT(named, 40);
}
#endif

// The file name is escaped like printableName and placed in German quotes. SameAsInput has no
// reason and gives a fixed sentence; WriteFailed appends the reason after a colon.
TEST(ErrorMessage, NamesTheFileEscapedAndSaysWhy) {
    struct Case {
        Error error;
        std::string message;
    };
    for (auto const& c : {
             Case{{ErrorCode::SameAsInput, "a\x1B[2Jb.txt", {}},
                  "\u201Ea\\x1B[2Jb.txt\u201C ist zugleich die Eingabedatei."},
             Case{{ErrorCode::WriteFailed, "x\xFF", "Zugriff verweigert"},
                  "Die Datei \u201Ex\\xFF\u201C konnte nicht geschrieben werden: Zugriff "
                  "verweigert."},
         }) {
        EXPECT_EQ(c.error.message(), c.message);
    }
}

}  // namespace
}  // namespace lumvex
