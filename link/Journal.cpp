#include "link/Journal.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"
#include "texte/Texte.h"

#include <QDateTime>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool Journal::ouvrir(const QString& chemin, QString* erreur) {
    const auto echec = [&](const QString& raison) {
        if (erreur)
            *erreur = QStringLiteral("Impossible d'ouvrir le journal « %1 » : %2")
                          .arg(NomsDeFichiers::affichable(chemin), raison);
        return false;
    };
#ifdef Q_OS_UNIX
    // By the exact bytes of the name, which Qt cannot reach when they are not UTF-8. Without
    // blocking, so that a named pipe nobody reads is refused instead of hanging the start; the
    // journal's writes then block as a file's do.
    const int fd = ::open(NomsDeFichiers::encoder(chemin).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int numero = errno;
        struct stat st {};
        if (numero == ENXIO && ::stat(NomsDeFichiers::encoder(chemin).constData(), &st) == 0 &&
            S_ISFIFO(st.st_mode))
            return echec(QStringLiteral("c'est un tube nommé (FIFO) que personne ne lit"));
        return echec(Raisons::systeme(numero));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!Fichier.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return echec(Raisons::fichier(Fichier.error(), chemin, true));
    }
#else
    Fichier.setFileName(chemin);
    if (!Fichier.open(QIODevice::WriteOnly | QIODevice::Append))
        return echec(Raisons::fichier(Fichier.error(), chemin, true));
#endif
    note(QStringLiteral("début de session"));
    return true;
}

void Journal::ecrire(const QString& sens, const QString& texte) {
    if (!Fichier.isOpen()) return;
    const QString ligne = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                          QLatin1Char(' ') + sens + QLatin1Char(' ') + Texte::visible(texte) +
                          QLatin1Char('\n');
    Fichier.write(ligne.toUtf8());
    // Flushed at once: the journal is read after a crash or a hang, when it matters most.
    Fichier.flush();
}
