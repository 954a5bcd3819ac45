/*
 * Tests parseCommandLine: the switches that turn off header removal, footer removal and
 * readable-only output, the encoding and output names, and the single input file. Usage errors are
 * matched by a German fragment. The help forms select the German or English text. The last test
 * requires the English help to name exactly the options of the German help.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace lumvex::cli {
namespace {

// By default header and footer are removed and only readable text is kept; each switch turns one
// of these off. "-o -" leaves output empty, while "./-" is taken as a real file name. "--" ends
// the options.
TEST(CommandLine, SwitchesEncodingAndOutput) {
    struct Case {
        std::vector<std::string> arguments;
        bool header, footer, readable;
        Encoding encoding;
        const char* output;
    };
    for (auto const& c : {
             Case{{"f"}, true, true, true, Encoding::Utf8, ""},
             Case{{"--keep-header", "f"}, false, true, true, Encoding::Utf8, ""},
             Case{{"--keep-footer", "--all-bytes", "f"}, true, false, false, Encoding::Utf8, ""},
             Case{{"--encoding", "ansi", "-o", "out.txt", "f"},
                  true,
                  true,
                  true,
                  Encoding::Ansi,
                  "out.txt"},
             Case{{"--output", "o", "--encoding", "utf-8", "--", "f"},
                  true,
                  true,
                  true,
                  Encoding::Utf8,
                  "o"},
             Case{{"-o", "-", "f"}, true, true, true, Encoding::Utf8, ""},
             Case{{"-o", "./-", "f"}, true, true, true, Encoding::Utf8, "./-"},
         }) {
        auto const parsed = parseCommandLine(c.arguments);
        // ASSERT stops the current case, since the fields below mean nothing after a parse error.
        ASSERT_EQ(parsed.error, "") << c.arguments.front();
        auto const& line = parsed.commandLine;
        EXPECT_EQ(line.options.removeHeader(), c.header);
        EXPECT_EQ(line.options.removeFooter(), c.footer);
        EXPECT_EQ(line.options.readableOnly(), c.readable);
        EXPECT_EQ(line.encoding, c.encoding);
        EXPECT_EQ(line.output, std::filesystem::path(c.output));
        EXPECT_EQ(line.input, std::filesystem::path("f"));
    }
}

TEST(CommandLine, UsageErrorsInGerman) {
    struct Case {
        std::vector<std::string> arguments;
        const char* part;
    };
    for (auto const& c : {
             // Among these, --recover rejects the keep and all-bytes switches in either order, and
             // --min-length is only valid with --recover. Both 0 and a word give the same error.
             // --help does not hide an unknown option, whichever of the two comes first.
             Case{{}, "keine Datei"},
             Case{{"--encoding"}, "braucht einen Wert"},
             Case{{"--encoding", "latin1", "f"}, "Unbekannte Kodierung"},
             Case{{"--schnell", "f"}, "Unbekannte Option"},
             Case{{"a", "b"}, "nur eine Datei"},
             Case{{"--recover", "--keep-footer", "f"}, "nicht zusammen mit --recover"},
             Case{{"--all-bytes", "--recover", "f"}, "nicht zusammen mit --recover"},
             Case{{"--recover", "--keep-header", "f"}, "nicht zusammen mit --recover"},
             Case{{"--min-length", "5", "f"}, "nur zusammen mit --recover"},
             Case{{"--recover", "--min-length", "0", "f"}, "keine ganze Zahl"},
             Case{{"--recover", "--min-length", "vier", "f"}, "keine ganze Zahl"},
             Case{{"-o", "", "f"}, "braucht einen Dateinamen"},
             Case{{""}, "Der Name der Datei ist leer"},
             Case{{"--help", "--bogus"}, "Unbekannte Option"},
             Case{{"--bogus", "--help"}, "Unbekannte Option"},
             Case{{"--help=fr"}, "Unbekannte Option"},
         }) {
        auto const parsed = parseCommandLine(c.arguments);
        EXPECT_NE(parsed.error.find(c.part), std::string::npos) << parsed.error;
    }

    auto const recover = parseCommandLine({"--recover", "--min-length", "7", "f"});
    EXPECT_EQ(recover.error, "");
    EXPECT_TRUE(recover.commandLine.recover);
    EXPECT_EQ(recover.commandLine.minLength, 7u);
    // Without --min-length, recovery uses 4.
    EXPECT_EQ(parseCommandLine({"--recover", "f"}).commandLine.minLength, 4u);
    for (auto const* german : {"-h", "--help", "--help=de"}) {
        auto const line = parseCommandLine({german}).commandLine;
        EXPECT_TRUE(line.help && !line.englishHelp) << german;
    }
    auto const english = parseCommandLine({"--help=en"}).commandLine;
    EXPECT_TRUE(english.help && english.englishHelp);
#ifdef _WIN32
    EXPECT_TRUE(parseCommandLine({"/?"}).commandLine.help);
#else
    EXPECT_EQ(parseCommandLine({"/?"}).commandLine.input, "/?") << "a file name here";
#endif
    // After "--", a name starting with a dash is the input file.
    EXPECT_EQ(parseCommandLine({"--", "-datei"}).commandLine.input, "-datei");
}

// The English manual page is made from the English help, so it must keep up with the German.
TEST(CommandLine, EnglishHelpNamesTheOptionsOfTheGermanHelp) {
    auto const optionsIn = [](const std::string& text) {
        std::set<std::string> options;
        // Group 2 is an option that starts a line or follows whitespace, a comma or a bracket,
        // including any "=value". For example, "[--help=en]" yields "--help=en", while a hyphen
        // inside a word is not picked up.
        std::regex const option(R"((^|[\s,(\[])(--?[a-z][a-z0-9=-]*))");
        for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
            options.insert((*it)[2]);
        }
        return options;
    };
    auto const german = optionsIn(helpText());
    EXPECT_TRUE(german.contains("--keep-header") && german.contains("--help=en"));
    // Set equality fails on an option that appears in only one of the two texts.
    EXPECT_EQ(optionsIn(englishHelpText()), german);
}

}  // namespace
}  // namespace lumvex::cli
