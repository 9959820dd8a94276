/*
 * Words the advice shown after a refused opening: conseil() takes the port's error, asks
 * PortSysteme about the user's rights, and returns one of the two texts.
 */
#include "link/MessagesPort.h"

#include "link/PortSysteme.h"

using namespace Qt::Literals::StringLiterals;

namespace MessagesPort {

QString permissionRefusee(const QString& peripherique) {
    // The adjacent literals join into one before _s and .arg() apply, so %1 in the first piece is
    // filled.
    return u"Vous n'avez pas le droit d'ouvrir %1. Sous Debian, les ports série sont réservés aux "
           u"membres du groupe dialout : ajoutez-vous à ce groupe avec la commande "
           u"« sudo adduser $USER dialout », puis fermez votre session et reconnectez-vous "
           u"(le nouveau groupe ne compte qu'à partir de la connexion suivante)."_s.arg(peripherique);
}

QString occupe(const QString& peripherique) {
    return u"Le périphérique %1 est déjà utilisé par un autre programme (un terminal série, un "
           u"autre Ormel…) : fermez ce programme, puis réessayez."_s.arg(peripherique);
}

QString conseil(QSerialPort::SerialPortError erreur, const QString& peripherique) {
    if (erreur != QSerialPort::PermissionError) return {};
    // The qualified call is the system's check, the unqualified one this namespace's text. On Unix
    // only EACCES gives the dialout advice; any other outcome, even a device gone meanwhile, reads
    // as occupied.
    return PortSysteme::permissionRefusee(peripherique) ? permissionRefusee(peripherique)
                                                        : occupe(peripherique);
}

} // namespace MessagesPort
