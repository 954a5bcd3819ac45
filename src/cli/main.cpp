// lumvex-extract: the byte scan on the command line.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "base/console_win32.h"
#include "base/wide_text_win32.h"
#endif

#include "base/ansi_code_page.h"
#include "base/exit_signals.h"
#include "cli/command_line.h"
#include "cli/encoded_output.h"
#include "cli/output_stream.h"
#include "cli/recover_command.h"
#include "cli/same_file.h"
#include "cli/terminal_progress.h"
#include "io/input_file.h"
#include "scan/byte_scan.h"
#include "scan/scan_summary_text.h"

namespace {

using namespace lumvex;

// Together with 0 these match the exit statuses the help texts list; signal exits are set
// elsewhere.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Prefixes the program name and returns kFailed, so callers can write return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "lumvex-extract: %s\n", message.c_str());
    return kFailed;
}

// The run still ends with 0 when the file shrank while being read; only this warning tells.
void warnIfShrank(bool shrank, const cli::CommandLine& line) {
    if (shrank) {
        std::fprintf(stderr,
                     "lumvex-extract: Warnung: Die Datei \u201E%s\u201C ist w\u00E4hrend des "
                     "Lesens k\u00FCrzer geworden; der Text ist k\u00FCrzer, als die Datei zu "
                     "Beginn war.\n",
                     printableName(displayPath(line.input)).c_str());
    }
}

// There is no window to serve; a signal ends the program from its handler.
class NoEvents final : public EventPump {
  public:
    PumpResult processEvents() override { return PumpResult::Continue; }
};

// The input is opened and checked against the output before the output file is opened, so a
// refused run opens no output file; then recovery or the byte scan fills the stream, and commit is
// the last step that can fail before notes go to stderr.
int run(const cli::CommandLine& line) {
    auto opened = openInputFile(line.input);
    if (!opened.status) {
        return fail(opened.status.error().message());
    }
    // Writing over the input while reading it would lose it, or never end.
    auto const outputName =
        line.output.empty() ? std::string("Standardausgabe") : displayPath(line.output);
    // Without -o the question is whether standard output itself is the input file, as with
    // "lumvex-extract a.txt > a.txt".
    if (line.output.empty() ? cli::standardOutputIs(line.input)
                            : cli::isSameFile(line.input, line.output)) {
        return fail(Error{ErrorCode::SameAsInput, outputName, {}}.message());
    }
    cli::StandardOutput standardOutput;
    // Once the new file stands in place, a signal no longer makes the run look failed.
    SignalCleanup cleanup(SignalCleanup::Role::EndsTheRun);
    // file stays null when writing to standard output; stream points at whichever sink is used,
    // and both live until run returns.
    std::unique_ptr<cli::FileOutput> file;
    cli::OutputStream* stream = &standardOutput;
    if (!line.output.empty()) {
        // Passing &cleanup lets the signal handler learn the temporary file's name while that file
        // exists.
        file = std::make_unique<cli::FileOutput>(line.output, &cleanup);
        if (auto status = file->open(); !status) {
            return fail(status.error().message());
        }
        stream = file.get();
    }
    NoEvents pump;
    if (line.recover) {
        auto const recovered = cli::recoverInto(*opened.file, *stream, line, pump);
        if (!recovered.status) {
            return fail(recovered.status.error().message());
        }
        // A failed recovery has returned already, so commit is reached only after all the text was
        // written.
        if (auto status = stream->commit(); !status) {
            return fail(status.error().message());
        }
        // The count of unmappable characters is only reported on stderr; the exit status stays 0.
        if (recovered.unmappable > 0) {
            std::fprintf(stderr, "lumvex-extract: %s\n",
                         cli::unmappableNote(recovered.unmappable).c_str());
        }
        warnIfShrank(recovered.shrank, line);
        return 0;
    }
    cli::EncodedOutput output(*stream, line.encoding, systemAnsiTable());
    cli::TerminalProgress progress(displayPath(line.input));
    auto const outcome = scanBytes(*opened.file, output, {line.options, progress, pump});
    progress.finish();  // what follows, a message above all, starts a line of its own
    if (!outcome.status) {
        return fail(outcome.status.error().message());
    }
    if (auto status = stream->commit(); !status) {
        return fail(status.error().message());
    }
    // The hint gets the summary and whether nothing at all was written, so an empty output can be
    // explained; an empty hint prints nothing.
    if (auto const hint = scanEndHint(outcome.summary, !output.wroteAnything()); !hint.empty()) {
        std::fprintf(stderr, "lumvex-extract: %s\n", hint.c_str());
    }
    warnIfShrank(outcome.shrank, line);
    return 0;
}

int showHelp(bool english) {
    auto const text = english ? cli::englishHelpText() : cli::helpText();
    // fflush is checked too, as fputs may only fill the buffer and a failing stdout shows at the
    // flush; errno is saved before fail's fprintf can change it.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        int const code = errno;
        return fail(
            Error{ErrorCode::WriteFailed, "Standardausgabe", describeSystemError(code)}.message());
    }
    return 0;
}

int runWithArguments(const std::vector<std::string>& arguments) {
    cli::holdClosedStandardDescriptors();
    auto const parsed = cli::parseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lumvex-extract: %s\nHilfe: lumvex-extract --help\n",
                     parsed.error.c_str());
        return kUsage;
    }
    if (parsed.commandLine.help) {
        return showHelp(parsed.commandLine.englishHelp);
    }
    // Handlers are installed only for a real run, after usage errors and help have returned.
    endOnSignals();
    return run(parsed.commandLine);
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so that file names outside the ANSI code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    lumvex::prepareConsole();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // Each wide argument becomes UTF-8, the form that parseCommandLine and fromUtf8 expect.
        arguments.push_back(lumvex::toUtf8(argv[i]));
    }
    return runWithArguments(arguments);
}
#else
int main(int argc, char** argv) {
    // The arguments after the program name are copied as raw bytes and handled as UTF-8 from here
    // on.
    return runWithArguments({argv + 1, argv + argc});
}
#endif
