// The Windows half of the store's file: QSaveFile writes the new content beside the old file and
// replaces it only once every byte is written.
#include "automaton/Magasin.h"
#include "automaton/Magasin_p.h"

#include "texte/Raisons.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace Magasin {

bool Existe(const QString& chemin) {
    return QFileInfo::exists(chemin);
}

bool Ecrire(const QString& chemin, const std::array<QString, 7>& programmes, QString* erreur) {
    if (erreur) erreur->clear();
    const QByteArray octets = Composer(programmes);

    const QFileInfo info(chemin);
    const bool existe = info.isFile();
    if (info.exists() && !info.isFile())
        return echec(erreur, chemin,
                     info.isDir() ? Raisons::systeme(EISDIR)
                                  : QStringLiteral("ce n'est pas un fichier ordinaire"),
                     false);
    // The read-only attribute: QSaveFile's rename would replace the file all the same.
    if (existe && !info.isWritable()) return echec(erreur, chemin, raisonLectureSeule(QString()), true);
    if (!QDir().mkpath(info.absolutePath()))
        return echec(
            erreur, chemin,
            QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(nomAffiche(info.absolutePath())),
            existe);

    // The new content goes into a temporary file beside the old one, which is replaced only when
    // every byte is written. QSaveFile does not notice by itself a write that fails in its buffer
    // (it then commits a cut file), so the file is unbuffered, every write is checked and any
    // failure cancels the save before commit().
    QSaveFile fichier(chemin);
    fichier.setDirectWriteFallback(false);
    const auto annuler = [&] {
        const QString raison = Raisons::fichier(fichier.error(), chemin, true);
        fichier.cancelWriting();
        fichier.commit(); // discards the temporary file
        return echec(erreur, chemin, raison, existe);
    };
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return echec(erreur, chemin, Raisons::fichier(fichier.error(), chemin, true), existe);
    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        const qint64 n = fichier.write(octets.constData() + ecrits, octets.size() - ecrits);
        if (n <= 0) return annuler();
        ecrits += n;
    }
    if (!fichier.flush()) return annuler();
    if (!fichier.commit())
        return echec(erreur, chemin, Raisons::fichier(fichier.error(), chemin, true), existe);
    return true;
}

QString CheminParDefaut() {
    return QStringLiteral("c:\\PROG.AUT");
}

} // namespace Magasin
