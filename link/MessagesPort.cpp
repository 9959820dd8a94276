#include "link/MessagesPort.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace MessagesPort {

QString permissionRefusee(const QString& peripherique) {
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
#ifdef Q_OS_UNIX
    // Qt says "permission" for EACCES and EBUSY alike, and for a lock file another program
    // holds; only the first is a matter of groups.
    const QByteArray chemin = QFile::encodeName(peripherique);
    if (::access(chemin.constData(), R_OK | W_OK) != 0 && errno == EACCES)
        return permissionRefusee(peripherique);
#endif
    return occupe(peripherique);
}

} // namespace MessagesPort
