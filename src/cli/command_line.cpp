/*
 * Turns the program's UTF-8 arguments into a CommandLine or a German usage error, and holds the
 * German and English help texts. parseCommandLine walks the arguments once, left to right: options
 * set fields, the single non-option argument becomes the input, and after "--" every argument is
 * taken as a file name. An option that takes a value consumes the next argument through needValue,
 * which moves the loop index itself. The checks that involve several options run only after the
 * walk, so their order on the line does not matter; the first error found ends parsing.
 */
#include "cli/command_line.h"

#include "base/error.h"

namespace lumvex::cli {
namespace {

// "/?" asks for help as every Windows tool's does; elsewhere it is a file name.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
// As a constexpr bool rather than a preprocessor branch around the test, the "/?" comparison
// compiles everywhere and short-circuits away where it is false.
constexpr bool kWindows = false;
#endif

// Building the path from a u8string makes the bytes count as UTF-8 on every platform; the
// std::string constructor would read them in the native narrow encoding, on Windows the ANSI code
// page.
std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Only 1 to 7 decimal digits reach stoul, so it never meets a sign, a space or a number too large
// and cannot throw; the range test then drops 0 and anything above 1000000. "0000005" gives 5 and
// passes; "1000001" has 7 digits but fails the range.
bool parseMinLength(const std::string& text, std::size_t& value) {
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoul(text);
    return value >= 1 && value <= 1000000;
}

}  // namespace

// haveInput makes a second file name an error; minLengthGiven lets the final checks tell an
// explicit --min-length from the default 4.
ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    auto& line = result.commandLine;
    bool optionsEnded = false;
    bool haveInput = false;
    bool minLengthGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        auto const& argument = arguments[i];
        // needValue moves i onto the value, so the loop's own ++i skips it: for "-o x" at
        // positions 0 and 1, i becomes 1 and the next round starts at 2. When the option is last
        // it records the error and returns null, and the caller must return at once.
        auto needValue = [&](const char* option) -> const std::string* {
            if (i + 1 >= arguments.size()) {
                result.error = std::string("Die Option ") + option + " braucht einen Wert.";
                return nullptr;
            }
            return &arguments[++i];
        };
        // Only the first "--" ends the options; a later one no longer matches any option and is
        // taken as a file name.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "-h" || argument == "--help" ||
                                     argument == "--help=de" || (kWindows && argument == "/?"))) {
            // --help=de is the same as -h, German being the default. Help does not stop the walk,
            // so a bad argument after it still becomes the error.
            line.help = true;
        } else if (!optionsEnded && argument == "--help=en") {
            line.help = true;
            line.englishHelp = true;
        } else if (!optionsEnded && argument == "--keep-header") {
            // Each of the three switches turns off one option that is on by default; giving one
            // twice changes nothing.
            line.options.removeHeaderOn = false;
        } else if (!optionsEnded && argument == "--keep-footer") {
            line.options.removeFooterOn = false;
        } else if (!optionsEnded && argument == "--all-bytes") {
            line.options.readableOnlyOn = false;
        } else if (!optionsEnded && argument == "--recover") {
            line.recover = true;
        } else if (!optionsEnded && argument == "--min-length") {
            auto const* value = needValue("--min-length");
            if (!value) {
                return result;
            }
            // A later --min-length overrides an earlier one, and each value is checked on its own.
            if (!parseMinLength(*value, line.minLength)) {
                result.error = "Die Mindestl\u00E4nge \u201E" + printableName(*value) +
                               "\u201C ist keine ganze Zahl von 1 bis 1000000.";
                return result;
            }
            minLengthGiven = true;
        } else if (!optionsEnded && argument == "--encoding") {
            auto const* value = needValue("--encoding");
            if (!value) {
                return result;
            }
            // Both spellings are accepted, but only in lower case: "UTF-8" falls through to the
            // error.
            if (*value == "utf-8" || *value == "utf8") {
                line.encoding = Encoding::Utf8;
            } else if (*value == "ansi") {
                line.encoding = Encoding::Ansi;
            } else {
                result.error = "Unbekannte Kodierung \u201E" + printableName(*value) +
                               "\u201C: erlaubt sind utf-8 und ansi.";
                return result;
            }
        } else if (!optionsEnded && (argument == "-o" || argument == "--output")) {
            // The option's own spelling, -o or --output, is passed on so that an error names what
            // was typed.
            auto const* value = needValue(argument.c_str());
            if (!value) {
                return result;
            }
            // An empty output path stands for standard output in CommandLine, so without this
            // check -o "" would quietly write there.
            if (value->empty()) {
                result.error = "Die Option " + argument +
                               " braucht einen Dateinamen; \u201E-\u201C steht f\u00FCr die "
                               "Standardausgabe.";
                return result;
            }
            // "-" is standard output, as elsewhere; a file of that name is "./-".
            line.output = *value == "-" ? std::filesystem::path() : fromUtf8(*value);
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // Only arguments of two or more characters count as options: a lone "-" falls through
            // and becomes the input file name, as does anything after "--".
            result.error = "Unbekannte Option \u201E" + printableName(argument) + "\u201C.";
            return result;
        } else if (argument.empty()) {
            // An empty name is refused even after "--".
            result.error = "Der Name der Datei ist leer.";
            return result;
        } else if (haveInput) {
            result.error = "Es kann nur eine Datei auf einmal gelesen werden.";
            return result;
        } else {
            line.input = fromUtf8(argument);
            haveInput = true;
        }
    }
    // Only one of these final errors is reported, in this order; help excuses a missing file but
    // not the other two, so "--recover --keep-header -h" is still a usage error.
    if (!line.help && !haveInput) {
        result.error = "Es wurde keine Datei angegeben.";
    } else if (line.recover && (!line.options.removeHeaderOn || !line.options.removeFooterOn ||
                                !line.options.readableOnlyOn)) {
        // Each of the three switches turns an option off; together with --recover that is refused
        // rather than silently ignored.
        result.error =
            "--keep-header, --keep-footer und --all-bytes gelten nicht zusammen mit --recover.";
    } else if (minLengthGiven && !line.recover) {
        // minLengthGiven is tested rather than minLength != 4, so an explicit "--min-length 4"
        // without --recover is refused as well.
        result.error = "--min-length gilt nur zusammen mit --recover.";
    }
    return result;
}

// englishHelpText() says the same in English for the English manual page: change both
// together.
std::string helpText() {
    return "Aufruf: lumvex-extract [OPTIONEN] DATEI\n"
           "       lumvex-extract --recover [--min-length N] [--encoding utf-8|ansi]\n"
           "                      [-o AUSGABE] DATEI\n"
           "\n"
           "Zieht die Bytes einer Datei beliebigen Formats als Text heraus, ein Zeichen je\n"
           "Byte \u00FCber die ANSI-Codepage (Windows-1252), und schreibt ihn auf die\n"
           "Standardausgabe oder in eine Datei. Ohne Optionen gilt, was das Fenster beim\n"
           "Start einstellt: Header entfernen, Footer entfernen, nur lesbaren Text filtern.\n"
           "\n"
           "Optionen:\n"
           "  --keep-header          die ersten 1536 Bytes nicht \u00FCberspringen\n"
           "  --keep-footer          nicht beim ersten NUL-Byte aufh\u00F6ren\n"
           "  --all-bytes            alle Bytes \u00FCbernehmen, nicht nur lesbare Zeichen\n"
           "  --encoding utf-8|ansi  Kodierung der Ausgabe (Vorgabe: utf-8); ansi gibt die\n"
           "                         \u00FCbernommenen Bytes unver\u00E4ndert aus\n"
           "  -o, --output AUSGABE   in die Datei AUSGABE schreiben statt auf die\n"
           "                         Standardausgabe (\u201E-\u201C); eine vorhandene Datei\n"
#ifdef _WIN32
           "                         wird erst ersetzt, wenn der Text vollst\u00E4ndig ist;\n"
           "                         ein Ger\u00E4t (NUL, CON, COM1 \u2026) oder eine Pipe\n"
           "                         wird direkt beschrieben\n"
#else
           "                         wird erst ersetzt, wenn der Text vollst\u00E4ndig ist,\n"
           "                         und beh\u00E4lt ihre Rechte; ein Ger\u00E4t oder eine Pipe\n"
           "                         wird direkt beschrieben\n"
#endif
           "  --recover              Text aus besch\u00E4digten oder unbekannten Dateien retten:\n"
           "                         Folgen lesbarer 8-Bit-Zeichen (Windows-1252) und\n"
           "                         16-Bit-Zeichen (Little Endian), je Folge eine Zeile,\n"
           "                         und der Text von .docx, .xlsx, .pptx und OpenDocument,\n"
           "                         auch ohne das Verzeichnis am Ende der Datei\n"
           "  --min-length N         mit --recover: lesbare Zeichen, die eine Folge\n"
           "                         mindestens braucht (Vorgabe: 4)\n"
#ifdef _WIN32
           "  -h, --help, /?         diese Hilfe zeigen (--help=en: auf Englisch)\n"
           "\n"
           "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem Aufruf,\n"
           "130 nach Strg+C und 149 nach Strg+Pause.\n"
#else
           "  -h, --help             diese Hilfe zeigen (--help=en: auf Englisch)\n"
           "\n"
           "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem Aufruf,\n"
           "128 + N nach dem Signal N, etwa 130 nach Strg+C (SIGINT) und 143 nach SIGTERM.\n"
#endif
           "Bei einem Abbruch bleibt die bisherige Datei AUSGABE unver\u00E4ndert.\n";
}

std::string englishHelpText() {
    // Its help line still says the plain help is German, because -h and --help show helpText; only
    // --help=en reaches this text.
    return "Usage: lumvex-extract [OPTIONS] FILE\n"
           "       lumvex-extract --recover [--min-length N] [--encoding utf-8|ansi]\n"
           "                      [-o OUT] FILE\n"
           "\n"
           "Pulls the bytes of a file of any format out as text, one character per byte\n"
           "through the ANSI code page (Windows-1252), and writes it to standard output or\n"
           "to a file. Without options it does what the window sets at start-up: remove\n"
           "the header, remove the footer, keep only readable text.\n"
           "\n"
           "Options:\n"
           "  --keep-header          do not skip the first 1536 bytes\n"
           "  --keep-footer          do not stop at the first NUL byte\n"
           "  --all-bytes            keep every byte, not only readable characters\n"
           "  --encoding utf-8|ansi  encoding of the output (default: utf-8); ansi writes\n"
           "                         the kept bytes unchanged\n"
           "  -o, --output OUT       write to the file OUT instead of standard output\n"
           "                         (\u201C-\u201D); an existing file is replaced only\n"
#ifdef _WIN32
           "                         once the text is complete; a device (NUL, CON,\n"
           "                         COM1 \u2026) or a pipe is written directly\n"
#else
           "                         once the text is complete, and keeps its permissions;\n"
           "                         a device or a pipe is written directly\n"
#endif
           "  --recover              salvage text from damaged or unknown files: runs of\n"
           "                         readable 8-bit characters (Windows-1252) and 16-bit\n"
           "                         characters (little endian), one run per line, and\n"
           "                         the text of .docx, .xlsx, .pptx and OpenDocument,\n"
           "                         also without the directory at the file's end\n"
           "  --min-length N         with --recover: readable characters a run needs at\n"
           "                         least (default: 4)\n"
#ifdef _WIN32
           "  -h, --help, /?         show this help in German (--help=en: in English)\n"
           "\n"
           "Exit status: 0 on success, 1 on failure, 2 on a usage error,\n"
           "130 after Ctrl+C and 149 after Ctrl+Break.\n"
#else
           "  -h, --help             show this help in German (--help=en: in English)\n"
           "\n"
           "Exit status: 0 on success, 1 on failure, 2 on a usage error,\n"
           "128 + N after the signal N, e.g. 130 after Ctrl+C (SIGINT), 143 after SIGTERM.\n"
#endif
           "When interrupted, an earlier file OUT is left unchanged.\n";
}

}  // namespace lumvex::cli
