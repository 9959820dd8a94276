#include "automaton/Magasin.h"

#include "texte/Texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Magasin {

namespace {

const QByteArray finDeLigne = QByteArrayLiteral("\r\n");

QString nomAffiche(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

bool echec(QString* erreur, const QString& chemin, const QString& raison) {
    if (erreur)
        *erreur = QStringLiteral("Impossible d'enregistrer les programmes dans « %1 » : %2. "
                                 "L'ancien fichier est conservé tel quel.")
                      .arg(nomAffiche(chemin), raison);
    return false;
}

#ifdef Q_OS_UNIX
QString raisonSysteme(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

// The rename is only durable once the folder itself is on disk. The new file is already in place
// when this runs, so a failure here is not reported: the save did happen.
void synchroniserDossier(const QString& chemin) {
    const QByteArray dossier = QFile::encodeName(QFileInfo(chemin).absolutePath());
    const int fd = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

ContenuMagasin Analyser(const QByteArray& octets) {
    ContenuMagasin contenu;
    qint64 courant = 0;
    qsizetype debut = 0;
    const qsizetype taille = octets.size();
    // Only CR LF ends a line; a lone CR or a lone LF is kept inside its line, byte for byte, so a
    // slot read and saved again comes back unchanged. The last line may end at the end of the
    // file, and a CR LF at the very end opens no further line.
    while (debut < taille) {
        qsizetype fin = octets.indexOf(finDeLigne, debut);
        qsizetype suivant = fin + finDeLigne.size();
        if (fin < 0) fin = suivant = taille;
        const QString ligne = Texte::depuisOctets(octets.mid(debut, fin - debut));
        debut = suivant;
        if (ligne.contains(QLatin1String("#PROG"))) {
            // The slot number is in the header's last two characters: "#PROG 3 " and "#PROG 3".
            courant = Texte::valEntier(ligne.right(2));
        } else if (courant >= 1 && courant <= 7) {
            // Lines before the first header and under a header other than 1..7 belong to no slot.
            contenu.Prog_Text[courant - 1] += ligne + QLatin1String("\r\n");
            contenu.recu[courant - 1] = true;
        }
    }
    return contenu;
}

QByteArray Composer(const std::array<QString, 7>& programmes) {
    QByteArray octets;
    for (int n = 1; n <= 7; ++n) {
        octets += "#PROG " + QByteArray::number(n) + " \r\n";
        const QString& texte = programmes[n - 1];
        // A character outside the code page is written as '?' (the editor only types the code
        // page; pasted text may hold others).
        octets += Texte::versOctets(texte);
        // A script stored from the editor may lack its last line end: the next header needs a
        // line of its own.
        if (!texte.isEmpty() && !texte.endsWith(QLatin1String("\r\n"))) octets += finDeLigne;
    }
    return octets;
}

ContenuMagasin Lire(const QString& chemin, QString* erreur) {
    if (erreur) erreur->clear();
    QFile fichier(chemin);
    if (!fichier.exists()) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier des programmes « %1 » n'existe pas : les sept programmes "
                                     "sont vides.")
                          .arg(nomAffiche(chemin));
        return {};
    }
    QByteArray octets;
    if (fichier.open(QIODevice::ReadOnly)) {
        octets = fichier.readAll();
        if (fichier.error() == QFileDevice::NoError) return Analyser(octets);
    }
    if (erreur)
        *erreur = QStringLiteral("Impossible de lire le fichier des programmes « %1 » : %2. Les sept "
                                 "programmes sont vides.")
                      .arg(nomAffiche(chemin), fichier.errorString());
    return {};
}

bool Ecrire(const QString& chemin, const std::array<QString, 7>& programmes, QString* erreur) {
    if (erreur) erreur->clear();
    const QByteArray octets = Composer(programmes);

    const QFileInfo info(chemin);
    if (info.isDir()) return echec(erreur, chemin, QStringLiteral("c'est un dossier"));
    if (!QDir().mkpath(info.absolutePath()))
        return echec(
            erreur, chemin,
            QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(nomAffiche(info.absolutePath())));

    // The new content goes into a temporary file beside the old one, which is replaced by a rename
    // only when every byte is written and on disk. QSaveFile does not notice by itself a write
    // that fails in its buffer (it then commits a cut file), so the file is unbuffered, every
    // write is checked and any failure cancels the save before commit().
    QSaveFile fichier(chemin);
    fichier.setDirectWriteFallback(false);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return echec(erreur, chemin, fichier.errorString());

    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        // A write cut short (disk full) returns what it wrote; the next one fails with the reason.
        const qint64 n = fichier.write(octets.constData() + ecrits, octets.size() - ecrits);
        if (n <= 0) {
            const QString raison = fichier.errorString();
            fichier.cancelWriting();
            fichier.commit(); // discards the temporary file
            return echec(erreur, chemin, raison);
        }
        ecrits += n;
    }
    if (!fichier.flush()) {
        const QString raison = fichier.errorString();
        fichier.cancelWriting();
        fichier.commit();
        return echec(erreur, chemin, raison);
    }
#ifdef Q_OS_UNIX
    // commit() syncs too but ignores the result; the data must be on disk before the rename.
    if (::fsync(fichier.handle()) != 0) {
        const QString raison = raisonSysteme(errno);
        fichier.cancelWriting();
        fichier.commit();
        return echec(erreur, chemin, raison);
    }
#endif
    if (!fichier.commit()) return echec(erreur, chemin, fichier.errorString());
#ifdef Q_OS_UNIX
    synchroniserDossier(chemin);
#endif
    return true;
}

QString CheminParDefaut() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\PROG.AUT");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/PROG.AUT");
#endif
}

} // namespace Magasin
