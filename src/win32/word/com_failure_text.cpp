/*
 * Turns a failed HRESULT, optionally with the EXCEPINFO of an automation call, into a German
 * phrase for the user. describeComFailure prefers the server's own description from the exception,
 * trimmed of trailing dots and spaces. Otherwise knownFailure maps groups of codes to a fixed
 * phrase, and any other code gets a generic phrase. In every case hex appends the code.
 */
#include "win32/word/com_failure_text.h"

#include <windows.h>

#include <cstdio>

namespace lumvex {
namespace {

// Prints 0x and eight uppercase hex digits, so E_ACCESSDENIED becomes 0x80070005. The cast to
// unsigned long keeps a negative HRESULT from printing with a sign. Ten characters plus the NUL
// fit the 16-byte buffer.
std::string hex(HRESULT result) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// Returns null for a code it does not know, so the caller falls back to the generic phrase. Codes
// that mean the same thing to the user share one phrase.
const char* knownFailure(HRESULT result) {
    switch (result) {
        case REGDB_E_CLASSNOTREG:
        case CO_E_CLASSSTRING:
            return "Microsoft Word ist auf diesem Computer nicht installiert";
        case CO_E_SERVER_EXEC_FAILURE:
        case CO_E_APPNOTFOUND:
            return "Das Programm lie\u00DF sich nicht starten";
        case E_ACCESSDENIED:
            return "Zugriff verweigert";
        case E_OUTOFMEMORY:
            return "Nicht gen\u00FCgend Arbeitsspeicher";
        case RPC_E_DISCONNECTED:
        case RPC_E_SERVERFAULT:
        case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
            return "Microsoft Word antwortet nicht mehr oder wurde beendet";
        case RPC_E_CALL_REJECTED:
        case RPC_E_SERVERCALL_RETRYLATER:
            return "Microsoft Word ist besch\u00E4ftigt";
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            return "Diese Version von Microsoft Word kennt den Befehl nicht";
        case DISP_E_TYPEMISMATCH:
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTOPTIONAL:
            return "Microsoft Word nimmt die Angaben des Befehls nicht an";
        default:
            return nullptr;
    }
}

}  // namespace

std::string describeComFailure(HRESULT result, const EXCEPINFO* exception) {
    // Only DISP_E_EXCEPTION makes the EXCEPINFO meaningful; with any other result the exception
    // argument is ignored.
    if (result == DISP_E_EXCEPTION && exception != nullptr) {
        // A server fills either scode or wCode. A wCode is OR-ed into 0x800A0000 to make a failing
        // HRESULT, so wCode 5 gives 0x800A0005.
        HRESULT const code = exception->scode != 0
                                 ? exception->scode
                                 : static_cast<HRESULT>(0x800A0000u | exception->wCode);
        // An empty or missing description falls through to the table lookup, using the exception's
        // code instead of DISP_E_EXCEPTION.
        if (exception->bstrDescription != nullptr && *exception->bstrDescription != L'\0') {
            std::wstring_view description(exception->bstrDescription,
                                          ::SysStringLen(exception->bstrDescription));
            // Trailing dots and spaces are stripped because callers add their own closing
            // punctuation. For example, "Fehler. " becomes "Fehler".
            while (!description.empty() &&
                   (description.back() == L'.' || description.back() == L' ')) {
                description.remove_suffix(1);
            }
            return toUtf8(description) + " (Fehlercode " + hex(code) + ")";
        }
        result = code;
    }
    if (auto const* known = knownFailure(result)) {
        return std::string(known) + " (Fehlercode " + hex(result) + ")";
    }
    return "Unbekannter Fehler (Fehlercode " + hex(result) + ")";
}

}  // namespace lumvex
