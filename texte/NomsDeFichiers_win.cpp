// The Windows half: names are UTF-16 there, what QCoreApplication::arguments() and Qt's file
// functions use: every name is reached as it is, and there are no kept bytes.
#include "texte/NomsDeFichiers.h"

#include <QFile>

namespace NomsDeFichiers {

QString decoder(const QByteArray& octets) {
    return QFile::decodeName(octets);
}

QByteArray encoder(const QString& nom) {
    return QFile::encodeName(nom);
}

bool atteignableParQt(const QString&) {
    return true;
}

QString pourQt(const QString& nom) {
    return nom;
}

} // namespace NomsDeFichiers
