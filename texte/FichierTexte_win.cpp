// The Windows half: a device name (COM1, CON, NUL, "\\.\..." and the pipes under it) is refused
// from the name alone, since opening a serial port raises its modem lines; what opens is read only
// when the system says it is a file on a disk.
#include "texte/FichierTexte.h"

#include "texte/Raisons.h"

#include <QDir>

#include <cerrno>
#include <string>

#include <windows.h>

namespace FichierTexte {

namespace {

QString raisonPeripherique() {
    return QStringLiteral("c'est un périphérique, pas un fichier ordinaire");
}

// The name as the system resolves it: Windows turns a device's name, in any folder and with any
// extension ("C:\prog\COM1.txt" on older versions), into "\\.\COM1".
bool nommePeripherique(const std::wstring& nom) {
    if (nom.rfind(L"\\\\.\\", 0) == 0) return true;
    wchar_t complet[1024];
    const DWORD n = ::GetFullPathNameW(nom.c_str(), DWORD(std::size(complet)), complet, nullptr);
    return n > 0 && n < std::size(complet) && std::wstring(complet, n).rfind(L"\\\\.\\", 0) == 0;
}

} // namespace

Lecture Lire(const QString& chemin, qint64 limite) {
    const std::wstring nom = QDir::toNativeSeparators(chemin).toStdWString();
    if (nom.empty()) return refus(Etat::Absent, Raisons::systeme(ENOENT));
    if (nommePeripherique(nom)) return refus(Etat::PasUnFichier, raisonPeripherique());
    WIN32_FILE_ATTRIBUTE_DATA attributs{};
    if (!::GetFileAttributesExW(nom.c_str(), GetFileExInfoStandard, &attributs)) {
        const DWORD e = ::GetLastError();
        const bool absent = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ||
                            e == ERROR_INVALID_NAME || e == ERROR_BAD_NETPATH || e == ERROR_DIRECTORY;
        return refus(absent ? Etat::Absent : Etat::Illisible, Raisons::windows(e));
    }
    if (attributs.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return refus(Etat::PasUnFichier, Raisons::systeme(EISDIR));

    // Shared as an editor opens a file: another program may have it open, even for writing.
    const HANDLE h =
        ::CreateFileW(nom.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return refus(Etat::Illisible, Raisons::windows(::GetLastError()));
    Lecture l;
    LARGE_INTEGER taille{};
    if (::GetFileType(h) != FILE_TYPE_DISK)
        l = refus(Etat::PasUnFichier, raisonPeripherique());
    else if (!::GetFileSizeEx(h, &taille))
        l = refus(Etat::Illisible, Raisons::windows(::GetLastError()));
    else if (taille.QuadPart > limite)
        l = refus(Etat::TropGrand, raisonTropGrand(taille.QuadPart, limite));
    else {
        // A file that grows while it is read is still held to the limit.
        QByteArray octets;
        octets.reserve(qsizetype(qMin<qint64>(taille.QuadPart, limite) + 1));
        char morceau[65536];
        for (;;) {
            DWORD n = 0;
            if (!::ReadFile(h, morceau, DWORD(sizeof morceau), &n, nullptr)) {
                l = refus(Etat::Illisible, Raisons::windows(::GetLastError()));
                break;
            }
            if (n == 0) {
                l.etat = Etat::Lu;
                l.octets = std::move(octets);
                break;
            }
            if (octets.size() + qsizetype(n) > limite) {
                l = refus(Etat::TropGrand, raisonTropGrand(octets.size() + qsizetype(n), limite));
                break;
            }
            octets.append(morceau, qsizetype(n));
        }
    }
    ::CloseHandle(h);
    return l;
}

} // namespace FichierTexte
