/*
 * Finds the Windows handle behind a C stream and lets GetConsoleMode() tell a console from the
 * rest. A console gets UTF-16 directly, a file or pipe gets UTF-8 through the stream. rattacher()
 * changes where stdout and stderr lead, so it belongs before the first write to them.
 */
#include "texte/Console.h"

#include <algorithm>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace Console {

namespace {

HANDLE poigneeDe(FILE* flux) {
    const int fd = ::_fileno(flux);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

bool estConsole(HANDLE h, DWORD* mode) {
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, mode);
}

// A handle the shell gave: a console, a file or a pipe.
bool dirige(DWORD quel) {
    const HANDLE h = ::GetStdHandle(quel);
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

} // namespace

void sortieBinaire(FILE* flux) {
    // What is already buffered leaves under the old mode, before the switch.
    std::fflush(flux);
    ::_setmode(::_fileno(flux), _O_BINARY);
}

void ecrire(FILE* flux, const QString& texte) {
    // WriteConsoleW() bypasses the stream's buffer, so earlier output must leave first to keep its
    // order.
    std::fflush(flux);
    const HANDLE h = poigneeDe(flux);
    DWORD mode = 0;
    if (estConsole(h, &mode)) {
        // In slices: a console takes a few tens of kilobytes per call at most.
        constexpr qsizetype Tranche = 8192;
        for (qsizetype debut = 0; debut < texte.size(); debut += Tranche) {
            // 20000 UTF-16 units leave as 8192, 8192 and 3616.
            const qsizetype n = std::min(Tranche, texte.size() - debut);
            DWORD ecrits = 0;
            if (!::WriteConsoleW(h, reinterpret_cast<const wchar_t*>(texte.utf16()) + debut, DWORD(n),
                                 &ecrits, nullptr))
                break;
        }
        return;
    }
    const QByteArray octets = texte.toUtf8();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), flux);
}

bool estTerminal(FILE* flux) {
    const HANDLE h = poigneeDe(flux);
    DWORD mode = 0;
    if (!estConsole(h, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void rattacher() {
    const bool sortie = dirige(STD_OUTPUT_HANDLE), erreurs = dirige(STD_ERROR_HANDLE);
    if (sortie && erreurs) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return; // started from the Explorer: no console
    // Each stream is judged alone: with only the output redirected, the file keeps it and errors
    // go to the console.
    if (!sortie) std::freopen("CONOUT$", "w", stdout);
    if (!erreurs) std::freopen("CONOUT$", "w", stderr);
}

} // namespace Console
