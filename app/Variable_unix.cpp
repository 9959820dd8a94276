// The Unix half of the settings store: a file, whose folder and rights say why it was not written.
#include "app/Variable_p.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Variable {

namespace {

// QSettings only says that the file could not be written; the system says why.
QString raisonEcriture(const QString& fichier) {
    const QFileInfo info(fichier);
    const QFileInfo dossier(info.absolutePath());
    if (dossier.exists() && !dossier.isDir()) return Raisons::systeme(ENOTDIR);
    if (!dossier.exists()) {
        // What stands in the way of the folder: a file where a folder should be, a read-only disk.
        QFileInfo manquant = dossier;
        while (!QFileInfo(manquant.absolutePath()).exists() && !manquant.isRoot())
            manquant = QFileInfo(manquant.absolutePath());
        if (!QFileInfo(manquant.absolutePath()).isDir()) return Raisons::systeme(ENOTDIR);
        const QByteArray nom = QFile::encodeName(manquant.absoluteFilePath());
        if (::mkdir(nom.constData(), 0700) != 0) return Raisons::systeme(errno);
        ::rmdir(nom.constData());
    }
    const QByteArray chemin = QFile::encodeName(info.absoluteFilePath());
    if (info.exists()) {
        const int fd = ::open(chemin.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return Raisons::systeme(errno);
        ::close(fd);
    }
    // The file itself would take the text: the folder refuses the new copy that replaces it.
    const QByteArray essai = QFile::encodeName(dossier.absoluteFilePath()) + "/.ormel-essai-ecriture";
    const int fd = ::open(essai.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Raisons::systeme(errno);
    ::close(fd);
    ::unlink(essai.constData());
    return QStringLiteral("accès refusé");
}

} // namespace

QString nonEcrit(const QString& fichier) {
    return QStringLiteral("le fichier « %1 » ne peut pas être écrit (%2)")
        .arg(NomsDeFichiers::affichable(fichier), raisonEcriture(fichier));
}

} // namespace Variable
