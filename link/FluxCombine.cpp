/*
 * Adds software flow control to a line that is already open by reading its current settings,
 * changing only the XON/XOFF part and writing them back, which is how the hardware half set
 * earlier survives.
 */
#include "link/FluxCombine.h"

#include "texte/Raisons.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#endif

namespace {

// Always returns false, so a caller reports and fails in one statement; erreur may be null.
bool echec(QString* erreur, const QString& raison) {
    if (erreur)
        *erreur = QStringLiteral("le contrôle de flux XON/XOFF ne peut pas être ajouté : %1").arg(raison);
    return false;
}

} // namespace

#ifdef Q_OS_WIN

bool ajouterXonXoff(qintptr handle, QString* erreur) {
    const HANDLE h = reinterpret_cast<HANDLE>(handle);
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    // GetCommState() requires the structure's size to be filled in beforehand.
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb))
        return echec(erreur, QStringLiteral("erreur système %1").arg(::GetLastError()));
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    if (!::SetCommState(h, &dcb))
        return echec(erreur, QStringLiteral("erreur système %1").arg(::GetLastError()));
    return true;
}

#else

bool ajouterXonXoff(qintptr handle, QString* erreur) {
    const int fd = int(handle);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return echec(erreur, Raisons::systeme(errno));
    t.c_iflag |= IXON | IXOFF | IXANY;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return echec(erreur, Raisons::systeme(errno));
    // tcsetattr() succeeds when the device took any part of the change: look at what it kept.
    termios lu{};
    if (::tcgetattr(fd, &lu) != 0) return echec(erreur, Raisons::systeme(errno));
    // Both directions must have been kept; IXANY is not checked, so a device dropping only that
    // still succeeds.
    if ((lu.c_iflag & (IXON | IXOFF)) != (IXON | IXOFF))
        return echec(erreur, QStringLiteral("le périphérique ne le garde pas"));
    return true;
}

#endif
