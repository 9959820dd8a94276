#include "link/PortSysteme.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace PortSysteme {

namespace {

bool echec(QString* erreur, const QString& raison) {
    if (erreur) *erreur = u"le contrôle de flux XON/XOFF ne peut pas être ajouté : %1"_s.arg(raison);
    return false;
}

} // namespace

QString peripheriqueParDefaut(int numero) {
    return u"/dev/ttyS%1"_s.arg(numero - 1);
}

QString nomPourQt(const QString& peripherique) {
    // A name that is not UTF-8 is opened through a descriptor held on its exact bytes.
    return NomsDeFichiers::pourQt(peripherique);
}

QString nomListe(const QSerialPortInfo& port) {
    return port.systemLocation();
}

QString nomCanonique(const QString& peripherique) {
    return QFileInfo(peripherique).canonicalFilePath();
}

bool unBitEtDemiPermis() {
    return false;
}

bool ajouterXonXoff(Poignee handle, QString* erreur) {
    const int fd = handle;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return echec(erreur, Raisons::systeme(errno));
    t.c_iflag |= IXON | IXOFF | IXANY;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return echec(erreur, Raisons::systeme(errno));
    // tcsetattr() succeeds when the device took any part of the change: look at what it kept.
    termios lu{};
    if (::tcgetattr(fd, &lu) != 0) return echec(erreur, Raisons::systeme(errno));
    if ((lu.c_iflag & (IXON | IXOFF)) != (IXON | IXOFF))
        return echec(erreur, u"le périphérique ne le garde pas"_s);
    return true;
}

bool verrouiller(Poignee handle) {
    return ::flock(handle, LOCK_EX | LOCK_NB) == 0;
}

bool vivant(Poignee handle) {
    termios t;
    return ::tcgetattr(handle, &t) == 0;
}

bool estPseudoTerminal(const QString& peripherique) {
    const QString reel = nomCanonique(peripherique);
    if (reel.startsWith(u"/dev/pts/"_s) || reel == u"/dev/ptmx"_s) return true;
    struct stat s {};
    if (reel.isEmpty() || ::stat(QFile::encodeName(reel).constData(), &s) != 0 || !S_ISCHR(s.st_mode))
        return false;
    // Unix98 pseudo-terminal slaves have the major numbers 136 to 143.
    return major(s.st_rdev) >= 136 && major(s.st_rdev) <= 143;
}

bool permissionRefusee(const QString& peripherique) {
    // Qt says "permission" for EACCES and EBUSY alike, and for a lock file another program
    // holds; only the first is a matter of groups. The name's exact bytes, as it was opened.
    const QByteArray chemin = NomsDeFichiers::encoder(peripherique);
    return ::access(chemin.constData(), R_OK | W_OK) != 0 && errno == EACCES;
}

} // namespace PortSysteme
