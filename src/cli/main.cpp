// lumvex-extract: the byte scan on the command line.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "shared/wide_text_win32.h"
#endif

#include "cli/command_line.h"
#include "cli/encoded_output.h"
#include "cli/output_stream.h"
#include "cli/terminal_progress.h"
#include "extraction/byte_scan.h"
#include "extraction/input_file.h"
#include "shared/ansi_code_page.h"

namespace {

using namespace lumvex;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kInterrupted = 130;

int fail(const std::string& message) {
    std::fprintf(stderr, "lumvex-extract: %s\n", message.c_str());
    return kFailed;
}

// Stops the scan when the user interrupts; there is no window to serve.
class InterruptPump final : public EventPump {
  public:
    PumpResult processEvents() override {
        return cli::interruptRequested() ? PumpResult::ProgramEnding : PumpResult::Continue;
    }
};

int run(const cli::CommandLine& line) {
    auto opened = openInputFile(line.input);
    if (!opened.status) {
        return fail(opened.status.error().message());
    }
    cli::StandardOutput standardOutput;
    std::unique_ptr<cli::FileOutput> file;
    cli::OutputStream* stream = &standardOutput;
    if (!line.output.empty()) {
        file = std::make_unique<cli::FileOutput>(line.output);
        if (auto status = file->open(); !status) {
            return fail(status.error().message());
        }
        stream = file.get();
    }
    cli::EncodedOutput output(*stream, line.encoding, systemAnsiTable());
    cli::TerminalProgress progress(displayPath(line.input));
    InterruptPump pump;
    auto const outcome = scanBytes(*opened.file, output, {line.options, progress, pump});
    if (!outcome.status) {
        return fail(outcome.status.error().message());
    }
    if (outcome.end == ScanEnd::ProgramEnding) {
        return kInterrupted;  // the temporary output file goes with `file`
    }
    if (auto status = stream->commit(); !status) {
        return fail(status.error().message());
    }
    return 0;
}

int runWithArguments(const std::vector<std::string>& arguments) {
    auto const parsed = cli::parseCommandLine(arguments);
    if (parsed.commandLine.help) {
        auto const text = parsed.commandLine.englishHelp ? cli::englishHelpText() : cli::helpText();
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "lumvex-extract: %s\nHilfe: lumvex-extract --help\n",
                     parsed.error.c_str());
        return kUsage;
    }
    cli::catchInterrupts();
    return run(parsed.commandLine);
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so that file names outside the ANSI code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(lumvex::toUtf8(argv[i]));
    }
    return runWithArguments(arguments);
}
#else
int main(int argc, char** argv) {
    return runWithArguments({argv + 1, argv + argc});
}
#endif
