/*
 * Windows version of describeSystemError. Common Win32 codes map to fixed German phrases, with
 * several codes sharing one. Any other code becomes "Systemfehler" with its number, followed by
 * the system's own message text when FormatMessageW has one.
 */
#include <windows.h>

#include <string>

#include "shared/error.h"
#include "shared/wide_text_win32.h"

namespace lumvex {
namespace {

// The system's own text for a code in the user's language, or empty.
std::string systemText(int code) {
    // 512 wide characters bound the text; a longer message makes FormatMessageW fail, which also
    // returns length 0.
    wchar_t buffer[512] = {};
    // Language id 0 lets the system choose the message language by its usual order. A code without
    // a message gives length 0 and so an empty string.
    DWORD const length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring text(buffer, length);
    // Trailing line breaks, spaces and periods are trimmed so the text fits inside the parentheses
    // before the period that Error::message adds.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    return toUtf8(text);
}

}  // namespace

std::string describeSystemError(int code) {
    switch (code) {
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
        default:
            break;
    }
    auto generic = "Systemfehler " + std::to_string(code);
    // With no system text, the phrase is just "Systemfehler" and the number.
    if (auto const text = systemText(code); !text.empty()) {
        generic += " (" + text + ")";
    }
    return generic;
}

}  // namespace lumvex
