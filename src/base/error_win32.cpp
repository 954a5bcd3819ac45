/*
 * Windows build of `describeSystemError`: maps a Win32 error code to a German phrase. Where a
 * meaning matches a POSIX case, the wording is the same, for example "Zugriff verweigert" or "Zu
 * viele offene Dateien". Any code not listed becomes "Systemfehler N", so messages never depend on
 * the system's language.
 */
#include <windows.h>

#include <string>

#include "base/error.h"

namespace lumvex {

std::string describeSystemError(int code) {
    switch (code) {
        // Unlike POSIX, where one ENOENT covers both, a missing file, path, drive and network path
        // each get their own phrase.
        case ERROR_FILE_NOT_FOUND:
            return "Datei nicht gefunden";
        case ERROR_PATH_NOT_FOUND:
            return "Pfad nicht gefunden";
        case ERROR_INVALID_DRIVE:
            return "Laufwerk nicht gefunden";
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "Netzwerkpfad nicht gefunden";
        case ERROR_ACCESS_DENIED:
            return "Zugriff verweigert";
        case ERROR_SHARING_VIOLATION:
        // A lock violation is reported like a sharing violation, because for the user both mean
        // another program holds the file.
        case ERROR_LOCK_VIOLATION:
            return "Die Datei wird von einem anderen Programm verwendet";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "Kein Speicherplatz mehr auf dem Datentr\u00E4ger";
        case ERROR_WRITE_PROTECT:
            return "Der Datentr\u00E4ger ist schreibgesch\u00FCtzt";
        case ERROR_NOT_READY:
            return "Das Ger\u00E4t ist nicht bereit";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "Ung\u00FCltiger Dateiname";
        case ERROR_FILENAME_EXCED_RANGE:
            return "Der Pfad ist zu lang";
        // ERROR_DIRECTORY is reported as a bad folder name, distinct from a bad file name.
        case ERROR_DIRECTORY:
            return "Ung\u00FCltiger Ordnername";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Zu viele offene Dateien";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "Nicht gen\u00FCgend Arbeitsspeicher";
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_IO_DEVICE:
            return "Ein-/Ausgabefehler";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return "Die Netzwerkverbindung wurde unterbrochen";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "Die Datei existiert bereits";
        case ERROR_INVALID_HANDLE:
            return "Der Datenkanal ist nicht ge\u00F6ffnet";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return "Die Gegenseite hat die Verbindung geschlossen";
        case ERROR_NOT_SUPPORTED:
            return "Der Vorgang wird nicht unterst\u00FCtzt";
        case ERROR_DIR_NOT_EMPTY:
            return "Der Ordner ist nicht leer";
        // Worded like ELOOP on POSIX, because an unresolvable name comes from too many links.
        case ERROR_CANT_RESOLVE_FILENAME:
            return "Zu viele symbolische Verkn\u00FCpfungen";
        // Leaves the switch so the numeric fallback below applies, for example 1234 gives
        // "Systemfehler 1234".
        default:
            break;
    }
    // The system's own text would be in whatever language Windows speaks.
    return "Systemfehler " + std::to_string(code);
}

}  // namespace lumvex
