/*
 * Runs text recovery from a byte source into an output stream through a RecoveredOutput, then
 * reports how it ended. Also builds the German note on characters the ANSI code page could not
 * hold.
 */
#include "cli/recover_command.h"

#include "base/ansi_code_page.h"
#include "cli/recovered_output.h"
#include "recovery/recover_text.h"

namespace lumvex::cli {

RecoveryRun recoverInto(ByteSource& file, OutputStream& stream, const CommandLine& line,
                        EventPump& pump) {
    RecoveredOutput output(stream, line.encoding, systemAnsiTable());
    auto const outcome = recovery::recoverText(file, output, pump, {line.minLength});
    // On failure or interruption the buffered remainder is never flushed, and both unmappable and
    // shrank are reported as zero and false.
    if (!outcome.status || outcome.interrupted) {
        return {outcome.interrupted, outcome.status, 0};
    }
    // A successful recovery still fails here if passing on the last buffered bytes fails.
    return {false, output.flush(), output.unmappable(), outcome.shrank};
}

std::string unmappableNote(std::int64_t count) {
    return count == 1 ? std::string(
                            "1 Zeichen gibt es in der ANSI-Codepage nicht; es wurde als "
                            "\u201E?\u201C geschrieben.")
                      : std::to_string(count) +
                            " Zeichen gibt es in der ANSI-Codepage nicht; sie wurden als "
                            "\u201E?\u201C geschrieben.";
}

}  // namespace lumvex::cli
