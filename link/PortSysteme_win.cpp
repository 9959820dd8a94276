#include "link/PortSysteme.h"

#include "texte/Raisons.h"

#include <QRegularExpression>

#include <windows.h>

using namespace Qt::Literals::StringLiterals;

namespace PortSysteme {

namespace {

bool echec(QString* erreur, const QString& raison) {
    if (erreur) *erreur = u"le contrôle de flux XON/XOFF ne peut pas être ajouté : %1"_s.arg(raison);
    return false;
}

const QRegularExpression& nomCom() {
    // COM3, com3, \\.\COM3
    static const QRegularExpression e(uR"(^(?:\\\\\.\\)?(COM[0-9]+)$)"_s,
                                      QRegularExpression::CaseInsensitiveOption);
    return e;
}

} // namespace

QString peripheriqueParDefaut(int numero) {
    return u"COM%1"_s.arg(numero);
}

QString nomPourQt(const QString& peripherique) {
    // Qt adds the "\\.\" that COM10 and above need only to a name in capitals.
    const QRegularExpressionMatch m = nomCom().match(peripherique);
    return m.hasMatch() && !peripherique.startsWith(u"\\\\.\\"_s) ? m.captured(1).toUpper() : peripherique;
}

QString nomListe(const QSerialPortInfo& port) {
    return port.portName();
}

QString nomCanonique(const QString& peripherique) {
    // Device names are the same in any case, with or without the device namespace's prefix.
    const QRegularExpressionMatch m = nomCom().match(peripherique);
    return m.hasMatch() ? m.captured(1).toUpper() : peripherique.toUpper();
}

bool unBitEtDemiPermis() {
    return true;
}

bool ajouterXonXoff(Poignee handle, QString* erreur) {
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(handle, &dcb)) return echec(erreur, Raisons::windows(::GetLastError()));
    // Qt has set the hardware half; both halves are set here all the same, so the block holds
    // the whole of code 3 whatever Qt did.
    dcb.fOutxCtsFlow = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    if (!::SetCommState(handle, &dcb)) return echec(erreur, Raisons::windows(::GetLastError()));
    // A driver may take the block and keep only part of it: look at what it kept.
    DCB lu;
    ZeroMemory(&lu, sizeof lu);
    lu.DCBlength = sizeof lu;
    if (!::GetCommState(handle, &lu)) return echec(erreur, Raisons::windows(::GetLastError()));
    if (!lu.fOutX || !lu.fInX || !lu.fOutxCtsFlow || lu.fRtsControl != RTS_CONTROL_HANDSHAKE)
        return echec(erreur, u"le périphérique ne le garde pas"_s);
    return true;
}

bool verrouiller(Poignee) {
    return true;
}

bool vivant(Poignee handle) {
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    return ::GetCommState(handle, &dcb) != 0;
}

bool estPseudoTerminal(const QString&) {
    return false;
}

bool permissionRefusee(const QString&) {
    return false;
}

} // namespace PortSysteme
