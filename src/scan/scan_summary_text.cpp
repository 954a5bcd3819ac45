/*
 * Turns a ScanSummary into German text. The status-bar line from describeScanEnd and the
 * command-line note from scanEndHint share the byte-range and how-it-ended phrases. The NUL-stop
 * tests decide when a note or a salvage offer is due.
 */
#include "scan/scan_summary_text.h"

namespace lumvex {
namespace {

std::string bytesRead(const ScanSummary& summary) {
    // Only called with handled above zero, and the last byte counts as read, so start 512 with
    // handled 100 reads as "Byte 512 bis 611".
    auto const last = summary.start + summary.handled - 1;
    return "Byte " + germanNumber(summary.start) + " bis " + germanNumber(last) + " von " +
           germanNumber(summary.length);
}

// "1 Byte", "2 Bytes": a count with its noun in the right number.
std::string counted(std::int64_t value, const char* one, const char* many) {
    return germanNumber(value) + " " + (value == 1 ? one : many);
}

std::string howItEnded(const ScanSummary& summary) {
    if (summary.stoppedAtNul()) {
        return "beendet beim NUL-Byte an Position " + germanNumber(summary.nulPosition);
    }
    return "beendet am Dateiende";
}

}  // namespace

bool nulStopCameEarly(const ScanSummary& summary) {
    // Measured from the first byte read, not from the file's start: with start 512, a NUL at 528
    // (16 on) is early, one at 529 is not.
    return summary.stoppedAtNul() && summary.nulPosition - summary.start <= kEarlyNulBytes;
}

bool nulStopInFirstTenth(const ScanSummary& summary) {
    // Integer division: for a 1000-byte file a NUL at 100 or before counts, and for a file under
    // 10 bytes only position 0.
    return summary.stoppedAtNul() && summary.nulPosition <= summary.length / 10;
}

bool salvageMayHelp(const ScanSummary& summary) {
    return summary.length > 0 && (summary.kept == 0 || nulStopCameEarly(summary));
}

std::string describeScanEnd(const ScanSummary& summary) {
    if (summary.handled == 0) {
        if (summary.length == 0) {
            return "Nichts gelesen: Die Datei ist leer.";
        }
        return "Nichts gelesen: Die Datei hat " + counted(summary.length, "Byte", "Bytes") +
               ", das Lesen beginnt bei Byte " + germanNumber(summary.start) + ".";
    }
    auto const characters =
        summary.kept == 1 ? std::string("1 Zeichen") : germanNumber(summary.kept) + " Zeichen";
    std::string text = "Gelesen: " + bytesRead(summary) + ", " + characters + " \u00FCbernommen, " +
                       howItEnded(summary) + ".";
    if (nulStopCameEarly(summary)) {
        text += " \u201EFooter entfernen\u201C hat das Lesen dort beendet.";
    }
    return text;
}

std::string scanEndHint(const ScanSummary& summary, bool wroteNothing) {
    // Only an empty output or a NUL stop within the first tenth earns a note.
    if (!wroteNothing && !nulStopInFirstTenth(summary)) {
        return {};
    }
    std::string text = wroteNothing ? "Hinweis: Die Ausgabe ist leer" : "Hinweis: Wenig gelesen";
    if (summary.handled == 0) {
        text += " (die Datei hat " + counted(summary.length, "Byte", "Bytes") +
                ", das Lesen beginnt bei Byte " + germanNumber(summary.start) + ").";
    } else {
        text += " (gelesen: " + bytesRead(summary) + ", " + howItEnded(summary) + ").";
    }
    if (summary.stoppedAtNul()) {
        text += " Mit --keep-footer wird \u00FCber NUL-Bytes hinweg gelesen.";
    }
    text +=
        " Speichert die Datei ihren Text als 16-Bit-Zeichen oder ist sie besch\u00E4digt, "
        "rettet --recover den Text";
    // After a NUL stop the --keep-footer sentence is already there, so it is not repeated.
    text += summary.stoppedAtNul() ? "." : "; --keep-footer liest \u00FCber NUL-Bytes hinweg.";
    return text;
}

}  // namespace lumvex
