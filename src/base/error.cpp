/*
 * Turns an Error into the German sentence shown to the user and, on POSIX builds, turns an errno
 * value into a German phrase. `message` builds one sentence per ErrorCode around the file name,
 * which always goes through `printableName` and sits between German quotation marks, and appends
 * `reason`, which `describeSystemError` often supplies. No system-supplied text is ever passed
 * through.
 */
#include "base/error.h"

#include <cerrno>

namespace lumvex {

// Each file-system code yields a full sentence ending in a period, with `reason` after a colon.
// DocumentFailed returns `reason` alone, because there the reason is already the whole message.
std::string Error::message() const {
    // Built before the switch even though DocumentFailed does not use it. Escaping here keeps
    // control characters and direction marks in a name from reaching a terminal or dialog.
    auto const quoted = "\u201E" + printableName(file) + "\u201C";
    switch (code) {
        case ErrorCode::OpenFailed:
            return "Die Datei " + quoted + " konnte nicht ge\u00F6ffnet werden: " + reason + ".";
        case ErrorCode::IsFolder:
            return quoted + " ist ein Ordner und keine Datei.";
        case ErrorCode::NotRegularFile:
            return quoted + " ist keine gew\u00F6hnliche Datei (Ger\u00E4t, Pipe oder Socket).";
        case ErrorCode::ReadFailed:
            return "Die Datei " + quoted + " konnte nicht gelesen werden: " + reason + ".";
        case ErrorCode::CleanupFailed:
            return "Die Datei " + quoted + " konnte nicht gel\u00F6scht werden: " + reason + ".";
        case ErrorCode::DocumentFailed:
            return reason;
        case ErrorCode::WriteFailed:
            return "Die Datei " + quoted + " konnte nicht geschrieben werden: " + reason + ".";
        case ErrorCode::SameAsInput:
            return quoted + " ist zugleich die Eingabedatei.";
    }
    // Reached only for a value outside the enumerators, for example an int cast to ErrorCode. It
    // also gives every path through the function a return.
    return reason;
}

#ifndef _WIN32
// POSIX only: maps an errno value to a short German phrase without a trailing period, because
// `message` adds one. Several codes with the same meaning for the user share a phrase.
std::string describeSystemError(int code) {
    switch (code) {
        case EPERM:
            return "Vorgang nicht erlaubt";
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EINTR:
            return "Durch ein Signal unterbrochen";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENXIO:
            return "Kein Ger\u00E4t und keine Gegenstelle unter diesem Namen";
        case E2BIG:
            return "Die Argumentliste ist zu lang";
        case EBADF:
            return "Der Datenkanal ist nicht ge\u00F6ffnet";
        case EAGAIN:
            return "Die Ressource ist vor\u00FCbergehend nicht verf\u00FCgbar";
        case ENOMEM:
            return "Nicht gen\u00FCgend Arbeitsspeicher";
        case EACCES:
            return "Zugriff verweigert";
        case EFAULT:
            return "Ung\u00FCltige Speicheradresse";
        case EBUSY:
        // ETXTBSY, a busy executable, reads to the user like any file held by another program.
        case ETXTBSY:
            return "Die Datei wird von einem anderen Programm verwendet";
        case EEXIST:
            return "Die Datei existiert bereits";
        case EXDEV:
            return "Nicht \u00FCber Dateisystemgrenzen hinweg m\u00F6glich";
        case ENODEV:
            return "Das Ger\u00E4t gibt es nicht";
        case ENOTDIR:
            return "Ein Teil des Pfades ist kein Ordner";
        case EISDIR:
            return "Es handelt sich um einen Ordner";
        case EINVAL:
            return "Ung\u00FCltiger Dateiname";
        case ENFILE:
        case EMFILE:
            return "Zu viele offene Dateien";
        case ENOTTY:
            return "Der Vorgang passt nicht zu diesem Ger\u00E4t";
        case EFBIG:
            return "Die Datei w\u00E4re zu gro\u00DF";
        case ENOSPC:
            return "Kein Speicherplatz mehr auf dem Datentr\u00E4ger";
        case ESPIPE:
            return "Positionieren ist hier nicht m\u00F6glich";
        case EROFS:
            return "Der Datentr\u00E4ger ist schreibgesch\u00FCtzt";
        case EMLINK:
            return "Zu viele Verkn\u00FCpfungen";
        case EPIPE:
            return "Die Gegenseite hat die Verbindung geschlossen";
        case ERANGE:
        // ERANGE and EOVERFLOW both mean a number did not fit, so they share a phrase.
        case EOVERFLOW:
            return "Ein Wert ist zu gro\u00DF";
        case EDEADLK:
            return "Eine Verklemmung wurde vermieden";
        case ENAMETOOLONG:
            return "Der Pfad ist zu lang";
        case ENOLCK:
            return "Keine Sperre verf\u00FCgbar";
        case ENOSYS:
            return "Die Funktion ist nicht verf\u00FCgbar";
        case ENOTEMPTY:
            return "Der Ordner ist nicht leer";
        case ELOOP:
            return "Zu viele symbolische Verkn\u00FCpfungen";
        case ETIMEDOUT:
            return "Zeit\u00FCberschreitung";
        case ENOTCONN:
        case ECONNRESET:
        case ECONNABORTED:
        case ESHUTDOWN:
            return "Die Verbindung wurde unterbrochen";
        case ECONNREFUSED:
            return "Die Verbindung wurde abgelehnt";
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
            return "Der Rechner ist nicht erreichbar";
        // On some systems EOPNOTSUPP and ENOTSUP have the same value. Two equal case labels would
        // not compile, so the second label exists only where they differ.
        case EOPNOTSUPP:
#if EOPNOTSUPP != ENOTSUP
        case ENOTSUP:
#endif
            return "Der Vorgang wird nicht unterst\u00FCtzt";
        case EILSEQ:
            return "Ung\u00FCltige Zeichenfolge";
        case ESTALE:
            return "Die Datei auf dem Netzlaufwerk ist nicht mehr g\u00FCltig";
        case EDQUOT:
            return "Das Speicherkontingent ist ersch\u00F6pft";
        case ECANCELED:
            return "Der Vorgang wurde abgebrochen";
#ifdef __linux__
        case ENODATA:
            return "Keine Daten verf\u00FCgbar";
        case ETIME:
            return "Zeit\u00FCberschreitung";
        case ENOLINK:
            return "Die Verbindung wurde unterbrochen";
        case EREMOTEIO:
            return "Ein-/Ausgabefehler auf der Gegenseite";
        case EKEYEXPIRED:
        case EKEYREJECTED:
        case EKEYREVOKED:
        case ENOKEY:
            return "Der Schl\u00FCssel f\u00FCr die verschl\u00FCsselte Datei fehlt";
        case EBADMSG:
        case EUCLEAN:
            return "Die Daten auf dem Datentr\u00E4ger sind besch\u00E4digt";
        case ENOMEDIUM:
            return "Kein Datentr\u00E4ger eingelegt";
        case EMEDIUMTYPE:
            return "Falscher Datentr\u00E4ger";
#endif
        // Any other code is shown by number, so 9999 gives "Systemfehler 9999", without digit
        // grouping.
        default:
            return "Systemfehler " + std::to_string(code);
    }
}
#endif

}  // namespace lumvex
