/*
 * Builds the German sentences the user sees. Error::message puts the file name in German quotation
 * marks and places it with the reason in a sentence chosen by the error code. On POSIX,
 * describeSystemError turns an errno value into the phrase used as that reason.
 */
#include "shared/error.h"

#include <cerrno>
#include <cstring>

namespace lumvex {

std::string Error::message() const {
    auto const quoted = "\u201E" + file + "\u201C";
    switch (code) {
        case ErrorCode::OpenFailed:
            // For example, OpenFailed with file a.txt and reason "Zugriff verweigert" gives "Die
            // Datei „a.txt“ konnte nicht geöffnet werden: Zugriff verweigert."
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
            // A refused document call carries its whole sentence in reason, so no file name is
            // added.
            return reason;
        case ErrorCode::WriteFailed:
            return "Die Datei " + quoted + " konnte nicht geschrieben werden: " + reason + ".";
    }
    // Reached only for a value outside the enumerators, since each listed case returns.
    return reason;
}

#ifndef _WIN32
std::string describeSystemError(int code) {
    switch (code) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case EISDIR:
            return "Es handelt sich um einen Ordner";
        case ENOTDIR:
            return "Ein Teil des Pfades ist kein Ordner";
        case ENAMETOOLONG:
            return "Der Pfad ist zu lang";
        case ELOOP:
            return "Zu viele symbolische Verkn\u00FCpfungen";
        case ENOSPC:
            return "Kein Speicherplatz mehr auf dem Datentr\u00E4ger";
        case EDQUOT:
            return "Das Speicherkontingent ist ersch\u00F6pft";
        case EROFS:
            return "Der Datentr\u00E4ger ist schreibgesch\u00FCtzt";
        case EFBIG:
            return "Die Datei w\u00E4re zu gro\u00DF";
        case EIO:
            return "Ein-/Ausgabefehler";
        case EMFILE:
        case ENFILE:
            return "Zu viele offene Dateien";
        case ENOMEM:
            return "Nicht gen\u00FCgend Arbeitsspeicher";
        case EBUSY:
        case ETXTBSY:
            return "Die Datei wird von einem anderen Programm verwendet";
        case EINVAL:
            return "Ung\u00FCltiger Dateiname";
        default:
            // Codes with no German phrase of their own show their number followed by the C
            // library's text for it.
            return "Systemfehler " + std::to_string(code) + " (" + std::strerror(code) + ")";
    }
}
#endif

}  // namespace lumvex
