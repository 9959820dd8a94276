#include "automaton/Magasin.h"

#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"
#include "texte/Texte.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#include <QSaveFile>
#endif

namespace Magasin {

namespace {

const QByteArray finDeLigne = QByteArrayLiteral("\r\n");

QString nomAffiche(const QString& chemin) {
    return NomsDeFichiers::affichable(chemin);
}

// Nothing is replaced on a failure: the message says whether an old file stays as it was, or
// that there was none to keep.
bool echec(QString* erreur, const QString& chemin, const QString& raison, bool ancienGarde) {
    if (erreur)
        *erreur = QStringLiteral("Impossible d'enregistrer les programmes : %1 Fichier « %2 » : %3")
                      .arg(Texte::clore(raison), nomAffiche(chemin),
                           ancienGarde ? QStringLiteral("l'ancien est conservé tel quel.")
                                       : QStringLiteral("rien n'a été écrit."));
    return false;
}

// A store the user may not write is kept as it is; droits: its permissions, when the system has them.
QString raisonLectureSeule(const QString& droits) {
    return QStringLiteral("le fichier est en lecture seule%1 : rendez-le modifiable pour y enregistrer les "
                          "programmes, ou nommez-en un autre avec --magasin")
        .arg(droits.isEmpty() ? QString() : QStringLiteral(" (droits %1)").arg(droits));
}

QString lignes(qsizetype n) {
    return n == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(n);
}

QString messageSansProgramme(const QString& chemin, qsizetype n) {
    return QStringLiteral("Aucun programme n'a été chargé de « %1 ». Il contient %2, mais aucune sous un "
                          "en-tête « #PROG 1 » à « #PROG 7 ».")
        .arg(nomAffiche(chemin), lignes(n));
}

#ifdef Q_OS_UNIX

QByteArray dossierDe(const QByteArray& nom) {
    const qsizetype barre = nom.lastIndexOf('/');
    if (barre < 0) return QByteArrayLiteral(".");
    if (barre == 0) return QByteArrayLiteral("/");
    return nom.left(barre);
}

QByteArray baseDe(const QByteArray& nom) {
    return nom.mid(nom.lastIndexOf('/') + 1);
}

// The file a name leads to once its symbolic links are followed: saving through a link replaces
// the file it names and keeps the link. A name that leads nowhere yet is where the file goes.
bool suivreLiens(QByteArray& nom, int* numero) {
    for (int sauts = 0; sauts < 40; ++sauts) {
        struct stat st {};
        if (::lstat(nom.constData(), &st) != 0) {
            if (errno == ENOENT) return true;
            *numero = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        QByteArray cible(PATH_MAX, '\0');
        const ssize_t n = ::readlink(nom.constData(), cible.data(), size_t(cible.size()));
        if (n < 0) {
            *numero = errno;
            return false;
        }
        cible.truncate(qsizetype(n));
        nom = cible.startsWith('/') ? cible : dossierDe(nom) + '/' + cible;
    }
    *numero = ELOOP;
    return false;
}

// Whether the file's permission bits keep this user from writing it, read as a program that
// honours them reads them. The save replaces the file by a rename, which only the folder's
// rights govern: without this, a file made read-only would be replaced, and stay read-only.
// Root may write anything, but a file no one may write was marked so on purpose.
bool lectureSeule(const struct stat& st) {
    const uid_t uid = ::geteuid();
    if (uid == 0) return (st.st_mode & 0222) == 0;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) == 0;
    bool membre = st.st_gid == ::getegid();
    if (!membre) {
        const int n = ::getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> groupes(static_cast<size_t>(n));
            const int m = ::getgroups(n, groupes.data());
            membre =
                m > 0 && std::find(groupes.begin(), groupes.begin() + m, st.st_gid) != groupes.begin() + m;
        }
    }
    return (st.st_mode & (membre ? S_IWGRP : S_IWOTH)) == 0;
}

// The nine permission bits as "ls -l" shows them: "r--r--r--".
QString droits(mode_t mode) {
    QString t;
    for (int i = 8; i >= 0; --i)
        t += (mode & (1u << i)) ? QLatin1Char("rwx"[(8 - i) % 3]) : QLatin1Char('-');
    return t;
}

// The folder and the folders above it, as QDir::mkpath, on the exact bytes of the name.
bool creerDossiers(const QByteArray& dossier, int* numero) {
    struct stat st {};
    if (::stat(dossier.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        *numero = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        *numero = errno;
        return false;
    }
    const QByteArray parent = dossierDe(dossier);
    if (parent != dossier && !creerDossiers(parent, numero)) return false;
    if (::mkdir(dossier.constData(), 0777) != 0 && errno != EEXIST) {
        *numero = errno;
        return false;
    }
    return true;
}

bool toutEcrire(int fd, const QByteArray& octets, int* numero) {
    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        // A write cut short (disk full) returns what it wrote; the next one fails with the reason.
        const ssize_t n = ::write(fd, octets.constData() + ecrits, size_t(octets.size() - ecrits));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *numero = n < 0 ? errno : ENOSPC;
            return false;
        }
        ecrits += n;
    }
    return true;
}

QByteArray nomProvisoire(const QByteArray& base) {
    return '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The new content in a file of the folder that no one sees under the store's name yet, entirely
// on disk, with a name of its own (*provisoire) for the rename. Anonymous first (O_TMPFILE): a
// save killed while it writes then leaves nothing behind; where the file system has no anonymous
// files, a hidden named one.
bool preparer(int dossier, const QByteArray& base, const QByteArray& octets, const struct stat* ancien,
              bool anonyme, QByteArray* provisoire, int* numero) {
    const mode_t mode = ancien ? (ancien->st_mode & 07777) : 0666;
    int fd = -1;
    QByteArray nom;
    if (anonyme)
        fd = ::openat(dossier, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    else
        for (int essai = 0; essai < 100 && fd < 0; ++essai) {
            nom = nomProvisoire(base);
            fd = ::openat(dossier, nom.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) break;
        }
    if (fd < 0) {
        *numero = errno;
        return false;
    }
    const auto abandon = [&] {
        *numero = errno;
        ::close(fd);
        if (!nom.isEmpty()) ::unlinkat(dossier, nom.constData(), 0);
        return false;
    };
    // The old file's permissions, as an editor keeps them (the creation mask may have cut them).
    if (ancien && ::fchmod(fd, mode) != 0) return abandon();
    if (!toutEcrire(fd, octets, numero)) {
        const int e = *numero;
        errno = e;
        return abandon();
    }
    if (::fsync(fd) != 0) return abandon();
    if (anonyme) {
        // Named only now that every byte is on disk.
        const QByteArray lui = "/proc/self/fd/" + QByteArray::number(fd);
        for (int essai = 0; essai < 100; ++essai) {
            nom = nomProvisoire(base);
            if (::linkat(AT_FDCWD, lui.constData(), dossier, nom.constData(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST) {
                nom.clear();
                return abandon();
            }
            nom.clear();
        }
        if (nom.isEmpty()) return abandon();
    }
    ::close(fd);
    *provisoire = nom;
    return true;
}

#endif

} // namespace

QByteArray Empreinte(const QByteArray& octets) {
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256);
}

QByteArray EmpreinteAbsent() {
    return QByteArrayLiteral("absent");
}

QByteArray Empreinte(const std::array<QString, 7>& programmes) {
    return Empreinte(Composer(programmes));
}

namespace {

// A file not read is compared by what kept it from being read.
QByteArray empreinteDe(const FichierTexte::Lecture& lecture) {
    switch (lecture.etat) {
    case FichierTexte::Etat::Lu:
        return Empreinte(lecture.octets);
    case FichierTexte::Etat::Absent:
        return EmpreinteAbsent();
    case FichierTexte::Etat::PasUnFichier:
    case FichierTexte::Etat::TropGrand:
    case FichierTexte::Etat::Illisible:
        break;
    }
    return QByteArrayLiteral("illisible : ") + lecture.raison.toUtf8();
}

// A slot as "Sauve" writes it.
QByteArray ecrit(const QString& texte) {
    QByteArray o = Texte::versOctets(texte);
    if (!texte.isEmpty() && !texte.endsWith(u'\n')) o += finDeLigne;
    return o;
}

// "prog1, prog3", or "aucun".
QString noms(const std::array<bool, 7>& lesquels) {
    QStringList l;
    for (int i = 0; i < 7; ++i)
        if (lesquels[i]) l << QStringLiteral("prog%1").arg(i + 1);
    return l.isEmpty() ? QStringLiteral("aucun") : l.join(QStringLiteral(", "));
}

} // namespace

Releve Relire(const QString& chemin, const QByteArray& empreinteLue) {
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    Releve r;
    r.lisible = lecture.lu();
    if (r.lisible) r.contenu = Analyser(lecture.octets);
    r.contenu.empreinte = empreinteDe(lecture);
    r.change = r.contenu.empreinte != empreinteLue;
    return r;
}

EcartsMagasin Comparer(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                       const std::array<QString, 7>& fichier) {
    EcartsMagasin e;
    for (size_t i = 0; i < 7; ++i) {
        const QByteArray avant = ecrit(lu[i]);
        e.ici[i] = ecrit(ici[i]) != avant;
        e.fichier[i] = ecrit(fichier[i]) != avant;
    }
    return e;
}

std::array<QString, 7> Fusionner(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                                 const std::array<QString, 7>& fichier) {
    const EcartsMagasin e = Comparer(lu, ici, fichier);
    std::array<QString, 7> r;
    for (size_t i = 0; i < 7; ++i)
        r[i] = e.ici[i] ? ici[i] : fichier[i];
    return r;
}

QString QuestionChangement(const QString& chemin, const EcartsMagasin& ecarts) {
    std::array<bool, 7> lesDeux{};
    for (size_t i = 0; i < 7; ++i)
        lesDeux[i] = ecarts.ici[i] && ecarts.fichier[i];
    QString q = QStringLiteral("Le fichier des programmes « %1 » a changé depuis qu'il a été lu : une autre "
                               "fenêtre d'Ormel, ou un autre programme, l'a enregistré entre-temps.\n\n"
                               "Modifiés ici : %2.\nModifiés dans le fichier : %3.")
                    .arg(nomAffiche(chemin), noms(ecarts.ici), noms(ecarts.fichier));
    if (std::find(lesDeux.begin(), lesDeux.end(), true) != lesDeux.end())
        q += QStringLiteral("\nModifiés des deux côtés : %1 ; « Enregistrer mes modifications » y "
                            "écrirait la version d'ici.")
                 .arg(noms(lesDeux));
    return q + QStringLiteral(
                   "\n\n« Enregistrer mes modifications » écrit les programmes modifiés ici et garde les "
                   "autres tels que le fichier les contient maintenant.\n« Recharger le fichier » reprend "
                   "les sept programmes du fichier : les modifications faites ici sont perdues.\n"
                   "« Remplacer le fichier » écrit les sept programmes tels qu'ils sont ici : les "
                   "modifications du fichier sont perdues.");
}

ContenuMagasin Analyser(const QByteArray& octets) {
    ContenuMagasin contenu;
    contenu.empreinte = Empreinte(octets);
    qint64 courant = 0;
    qsizetype debut = 0, horsEmplacements = 0;
    const qsizetype taille = octets.size();
    // A line ends at LF, with the CR before it if there is one: files written on Windows end
    // their lines with CR LF, files written on Linux with LF alone. A lone CR stays inside its
    // line. The last line may end at the end of the file, and a line end at the very end opens no
    // further line.
    while (debut < taille) {
        qsizetype fin = octets.indexOf('\n', debut);
        const qsizetype suivant = fin < 0 ? taille : fin + 1;
        if (fin < 0)
            fin = taille;
        else if (fin > debut && octets.at(fin - 1) == '\r')
            --fin;
        const QString ligne = Texte::depuisOctets(octets.mid(debut, fin - debut));
        debut = suivant;
        ++contenu.lignes;
        if (ligne.contains(QLatin1String("#PROG"))) {
            // The slot number is in the header's last two characters: "#PROG 3 " and "#PROG 3".
            courant = Texte::valEntier(ligne.right(2));
        } else if (courant >= 1 && courant <= 7) {
            contenu.Prog_Text[courant - 1] += ligne + QLatin1String("\r\n");
            contenu.recu[courant - 1] = true;
        } else {
            // Lines before the first header and under a header other than 1..7 belong to no slot.
            ++horsEmplacements;
        }
    }
    contenu.sansProgramme = horsEmplacements > 0 &&
                            std::none_of(contenu.recu.begin(), contenu.recu.end(), [](bool r) { return r; });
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
        // line of its own. A lone LF already ends one.
        if (!texte.isEmpty() && !texte.endsWith(u'\n')) octets += finDeLigne;
    }
    return octets;
}

ContenuMagasin Lire(const QString& chemin, QString* erreur) {
    if (erreur) erreur->clear();
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    ContenuMagasin vide;
    vide.empreinte = empreinteDe(lecture);
    if (lecture.etat == FichierTexte::Etat::Absent) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier des programmes « %1 » n'existe pas : les sept programmes "
                                     "sont vides.")
                          .arg(nomAffiche(chemin));
        return vide;
    }
    if (!lecture.lu()) {
        if (erreur)
            *erreur = QStringLiteral("Impossible de lire le fichier des programmes : %1 Fichier « %2 » : les "
                                     "sept programmes sont vides.")
                          .arg(Texte::clore(lecture.raison), nomAffiche(chemin));
        return vide;
    }
    ContenuMagasin contenu = Analyser(lecture.octets);
    if (contenu.sansProgramme && erreur)
        *erreur = messageSansProgramme(chemin, contenu.lignes) +
                  QStringLiteral(" « Sauve » demandera confirmation avant de le remplacer.");
    return contenu;
}

bool Existe(const QString& chemin) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(NomsDeFichiers::encoder(chemin).constData(), &st) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
#else
    return QFileInfo::exists(chemin);
#endif
}

QString AvantDeRemplacer(const QString& chemin) {
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    switch (lecture.etat) {
    case FichierTexte::Etat::Absent:
    case FichierTexte::Etat::PasUnFichier:
        return {};
    case FichierTexte::Etat::Lu: {
        const ContenuMagasin contenu = Analyser(lecture.octets);
        if (!contenu.sansProgramme) return {};
        return messageSansProgramme(chemin, contenu.lignes) +
               QStringLiteral("\n\n« Sauve » le remplacerait par les sept programmes, et ses lignes seraient "
                              "perdues. Le remplacer quand même ?");
    }
    case FichierTexte::Etat::TropGrand:
    case FichierTexte::Etat::Illisible:
        break;
    }
    return QStringLiteral("Le fichier des programmes « %1 » n'a pas pu être lu : %2\n\n« Sauve » le "
                          "remplacerait par les sept programmes, et ce qu'il contient serait perdu. Le "
                          "remplacer quand même ?")
        .arg(nomAffiche(chemin), Texte::clore(lecture.raison));
}

#ifdef Q_OS_UNIX

bool Ecrire(const QString& chemin, const std::array<QString, 7>& programmes, QString* erreur) {
    if (erreur) erreur->clear();
    const QByteArray octets = Composer(programmes);

    // The exact bytes of the name, so that a name that is not UTF-8 is saved where it was read.
    QByteArray nom = NomsDeFichiers::encoder(chemin);
    while (nom.size() > 1 && nom.endsWith('/'))
        nom.chop(1);
    int numero = 0;
    if (nom.isEmpty() || !suivreLiens(nom, &numero))
        return echec(erreur, chemin, Raisons::systeme(nom.isEmpty() ? ENOENT : numero), false);
    struct stat ancien {};
    const bool existe = ::stat(nom.constData(), &ancien) == 0;
    // Looked at before anything is written: a named pipe or a device would take the bytes, or
    // block, and a folder cannot be replaced.
    if (existe && !S_ISREG(ancien.st_mode))
        return echec(erreur, chemin, FichierTexte::raisonNature(ancien.st_mode), false);
    if (existe && lectureSeule(ancien))
        return echec(erreur, chemin, raisonLectureSeule(droits(ancien.st_mode & 0777)), true);

    const QByteArray dossier = dossierDe(nom), base = baseDe(nom);
    if (!creerDossiers(dossier, &numero))
        return echec(erreur, chemin,
                     QStringLiteral("le dossier « %1 » ne peut pas être créé (%2)")
                         .arg(nomAffiche(NomsDeFichiers::decoder(dossier)), Raisons::systeme(numero)),
                     existe);
    const int fdDossier = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDossier < 0) return echec(erreur, chemin, Raisons::systeme(errno), existe);

    // The new content goes into a file beside the old one, which is replaced by a rename only
    // when every byte is written and on disk: a full disk or a crash never leaves a cut file.
    QByteArray provisoire;
    const struct stat* modele = existe ? &ancien : nullptr;
    if (!preparer(fdDossier, base, octets, modele, true, &provisoire, &numero) &&
        !preparer(fdDossier, base, octets, modele, false, &provisoire, &numero)) {
        ::close(fdDossier);
        return echec(erreur, chemin, Raisons::systeme(numero), existe);
    }
    if (::renameat(fdDossier, provisoire.constData(), fdDossier, base.constData()) != 0) {
        numero = errno;
        ::unlinkat(fdDossier, provisoire.constData(), 0);
        ::close(fdDossier);
        return echec(erreur, chemin, Raisons::systeme(numero), existe);
    }
    // The rename is only durable once the folder itself is on disk. The new file is already in
    // place, so a failure here is not reported: the save did happen.
    ::fsync(fdDossier);
    ::close(fdDossier);
    return true;
}

#else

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

#endif

QString CheminParDefaut() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\PROG.AUT");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/PROG.AUT");
#endif
}

} // namespace Magasin
