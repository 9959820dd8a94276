// The Unix half: a name is bytes, and Qt reaches only those that are UTF-8.
#include "texte/NomsDeFichiers.h"
#include "texte/NomsDeFichiers_p.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NomsDeFichiers {

namespace {

// The length of the UTF-8 sequence a byte starts; 0 for a byte that starts none.
int longueurSequence(uchar c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

} // namespace

QString decoder(const QByteArray& octets) {
    QString nom = QFile::decodeName(octets);
    if (QFile::encodeName(nom) == octets) return nom;
    // Sequence by sequence: a sequence is valid when it comes back the same from UTF-8 (this
    // turns away overlong forms, encoded surrogates and cut sequences alike).
    nom.clear();
    for (qsizetype i = 0; i < octets.size();) {
        const uchar c = uchar(octets[i]);
        const int n = longueurSequence(c);
        if (n > 0 && i + n <= octets.size()) {
            const QByteArray sequence = octets.mid(i, n);
            const QString caractere = QString::fromUtf8(sequence);
            if (caractere.toUtf8() == sequence) {
                nom += caractere;
                i += n;
                continue;
            }
        }
        nom += QChar(char16_t(Base_Octets_Gardes + c));
        ++i;
    }
    return nom;
}

QByteArray encoder(const QString& nom) {
    if (atteignableParQt(nom)) return QFile::encodeName(nom);
    QByteArray octets;
    qsizetype debut = 0; // start of the run of ordinary text not yet encoded
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar c = nom.at(i);
        // A low surrogate right after a high one is half of a real character.
        if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (estOctetGarde(c)) {
            octets += QFile::encodeName(nom.mid(debut, i - debut));
            octets += char(c.unicode() - Base_Octets_Gardes);
            debut = i + 1;
        }
    }
    octets += QFile::encodeName(nom.mid(debut));
    return octets;
}

bool atteignableParQt(const QString& nom) {
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar c = nom.at(i);
        if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate())
            ++i;
        else if (estOctetGarde(c))
            return false;
    }
    return true;
}

QString pourQt(const QString& nom) {
    if (atteignableParQt(nom)) return nom;
    // On Linux, one descriptor per name, kept while the name leads to the same object: every opening of
    // the name (the port is reopened after each return to the settings window) goes through it.
    // A device that went and came back (a USB adapter) is a new object under the same name, and
    // gets a new descriptor; a name that leads nowhere any more gives the name itself.
    static QMutex verrou;
    static QHash<QByteArray, int> tenus;
    const QByteArray octets = encoder(nom);
    QMutexLocker garde(&verrou);
    int fd = tenus.value(octets, -1);
    struct stat maintenant {
    }, tenu{};
    const bool existe = ::stat(octets.constData(), &maintenant) == 0;
    if (fd >= 0 && (!existe || ::fstat(fd, &tenu) != 0 || tenu.st_dev != maintenant.st_dev ||
                    tenu.st_ino != maintenant.st_ino)) {
        ::close(fd);
        tenus.remove(octets);
        fd = -1;
    }
    if (!existe) return nom;
    if (fd < 0) {
        fd = ::open(octets.constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) return nom;
        tenus.insert(octets, fd);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace NomsDeFichiers
