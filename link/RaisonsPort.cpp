#include "link/RaisonsPort.h"

#include "texte/Raisons.h"

#include <cerrno>

namespace {

// The action that failed, with the system's reason behind it when the text names one.
QString avecRaison(const QString& action, const QString& texteSysteme) {
    const int numero = Raisons::numeroDuTexte(texteSysteme);
    return numero ? QStringLiteral("%1 ; %2").arg(action, Raisons::systeme(numero)) : action;
}

} // namespace

QString raisonPort(QSerialPort::SerialPortError erreur, const QString& texteSysteme) {
    switch (erreur) {
    case QSerialPort::NoError:
        return {};
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("le périphérique n'existe pas");
    case QSerialPort::PermissionError:
        // Qt reports a port that another program holds (its lock file, or the device busy) with
        // the same code as a refused permission.
        if (const int numero = Raisons::numeroDuTexte(texteSysteme);
            numero && numero != EACCES && numero != EPERM)
            return Raisons::systeme(numero);
        // Which of the two it is, and what to do, the link's advice says on a line of its own.
        return QStringLiteral("accès refusé");
    case QSerialPort::OpenError:
        return QStringLiteral("le port est déjà ouvert");
    case QSerialPort::NotOpenError:
        return QStringLiteral("le port n'est pas ouvert");
    case QSerialPort::WriteError:
        return avecRaison(QStringLiteral("l'écriture sur le port a échoué"), texteSysteme);
    case QSerialPort::ReadError:
        return avecRaison(QStringLiteral("la lecture du port a échoué"), texteSysteme);
    case QSerialPort::ResourceError:
        return QStringLiteral("le périphérique a disparu (adaptateur débranché, ou l'autre bout du câble "
                              "virtuel fermé)");
    case QSerialPort::UnsupportedOperationError:
        return avecRaison(QStringLiteral("réglage ou opération que ce périphérique ne permet pas"),
                          texteSysteme);
    case QSerialPort::TimeoutError:
        return Raisons::systeme(ETIMEDOUT);
    default:
        break;
    }
    if (const int numero = Raisons::numeroDuTexte(texteSysteme)) return Raisons::systeme(numero);
    if (!texteSysteme.trimmed().isEmpty()) return texteSysteme.trimmed();
    return QStringLiteral("erreur inconnue du port série");
}
