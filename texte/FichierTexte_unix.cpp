// The Unix half: the name's exact bytes, looked at with stat() before it is opened, and opened
// without blocking.
#include "texte/FichierTexte.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FichierTexte {

QString raisonNature(unsigned int mode) {
    if (S_ISDIR(mode)) return Raisons::systeme(EISDIR);
    if (S_ISFIFO(mode)) return QStringLiteral("c'est un tube nommé (FIFO), pas un fichier ordinaire");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("c'est un périphérique, pas un fichier ordinaire");
    if (S_ISSOCK(mode))
        return QStringLiteral("c'est une prise de communication (socket), pas un fichier ordinaire");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}

Lecture Lire(const QString& chemin, qint64 limite) {
    const QByteArray nom = NomsDeFichiers::encoder(chemin);
    // Looked at before it is opened: opening a named pipe waits for a writer, and a device may
    // have effects of its own on being opened.
    struct stat st {};
    if (::stat(nom.constData(), &st) != 0) {
        const int e = errno;
        // A path through an ordinary file names nothing, as a missing one does.
        return refus(e == ENOENT || e == ENOTDIR ? Etat::Absent : Etat::Illisible, Raisons::systeme(e));
    }
    if (!S_ISREG(st.st_mode)) return refus(Etat::PasUnFichier, raisonNature(st.st_mode));
    if (st.st_size > limite) return refus(Etat::TropGrand, raisonTropGrand(st.st_size, limite));

    // Without blocking all the same: the name may have been given to a pipe since the look.
    const int fd = ::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refus(Etat::Illisible, Raisons::systeme(errno));
    Lecture l;
    struct stat ouvert {};
    if (::fstat(fd, &ouvert) != 0)
        l = refus(Etat::Illisible, Raisons::systeme(errno));
    else if (!S_ISREG(ouvert.st_mode))
        l = refus(Etat::PasUnFichier, raisonNature(ouvert.st_mode));
    else {
        // A file that grows while it is read is still held to the limit.
        QByteArray octets;
        octets.reserve(qsizetype(qMin<qint64>(ouvert.st_size, limite) + 1));
        char morceau[65536];
        for (;;) {
            const ssize_t n = ::read(fd, morceau, sizeof morceau);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                l = refus(Etat::Illisible, Raisons::systeme(errno));
                break;
            }
            if (n == 0) {
                l.etat = Etat::Lu;
                l.octets = std::move(octets);
                break;
            }
            if (octets.size() + n > limite) {
                l = refus(Etat::TropGrand, raisonTropGrand(octets.size() + n, limite));
                break;
            }
            octets.append(morceau, qsizetype(n));
        }
    }
    ::close(fd);
    return l;
}

} // namespace FichierTexte
