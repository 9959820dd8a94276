// The Unix half of the store's file: the exact bytes of its name, its links followed, and a save
// that replaces the old file by a rename only once the new one is whole and on disk.
#include "automaton/Magasin.h"
#include "automaton/Magasin_p.h"

#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Magasin {

namespace {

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

} // namespace

bool Existe(const QString& chemin) {
    struct stat st {};
    return ::stat(NomsDeFichiers::encoder(chemin).constData(), &st) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
}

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

QString CheminParDefaut() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/PROG.AUT");
}

} // namespace Magasin
