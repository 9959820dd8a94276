/*
 * Explains failures in French, starting from an errno number, a system text or a QFile error code.
 * The table Connues is the common base: systeme() searches it by number, numeroDuTexte() searches
 * it backwards through the texts that textesDuSysteme() supplies for each entry, and fichier()
 * borrows its phrases through systeme() where an errno fits. Nothing is kept between calls.
 * fichier() also looks at the disk when it is called, so its answer describes the path at that
 * moment, not at the moment of the failure.
 */
#include "texte/Raisons.h"

#include "texte/Raisons_p.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace Raisons {

namespace {

// The errors a user meets with files and serial devices, each with what it means for them.
struct Raison {
    int numero;
    // UTF-16 ended by a null, which texteDe() relies on to find the length.
    const char16_t* texte;
};

// A number absent from this table gets the system's text from systeme() and can't be found by
// numeroDuTexte(). Entries are tried in order, so the first match wins.
const Raison Connues[] = {
    {EACCES, u"permission refusée"},
    {EPERM, u"opération refusée, faute de droits suffisants"},
    {ENOSPC, u"plus de place sur le disque"},
#ifdef EDQUOT
    {EDQUOT, u"quota de disque dépassé"},
#endif
    {EFBIG, u"fichier trop grand pour le système (taille permise dépassée)"},
    {EISDIR, u"c'est un dossier"},
    {ENOENT, u"le fichier ou l'un de ses dossiers n'existe pas"},
    {ENOTDIR, u"un élément du chemin n'est pas un dossier"},
    {EEXIST, u"le fichier existe déjà"},
    {EBUSY, u"le périphérique est occupé, sans doute par un autre programme"},
    {EAGAIN, u"le périphérique est momentanément indisponible (occupé par un autre programme ?)"},
    {EIO, u"erreur d'entrée-sortie : le support ou le périphérique ne répond plus (retiré ?)"},
    {ENXIO, u"le périphérique n'existe pas ou a été retiré"},
    {ENODEV, u"le périphérique n'existe pas ou a été retiré"},
    {EROFS, u"le disque est en lecture seule"},
    {ENAMETOOLONG, u"le nom est trop long"},
    {ELOOP, u"trop de liens symboliques à suivre"},
    {EMFILE, u"trop de fichiers ouverts par le programme"},
    {ENFILE, u"trop de fichiers ouverts sur le système"},
    {ETXTBSY, u"le fichier est en cours d'utilisation"},
    {ENOMEM, u"mémoire insuffisante"},
    {ENOTTY, u"ce n'est pas un port série"},
    {EINVAL, u"réglage ou opération refusé par le système"},
    {EINTR, u"opération interrompue"},
    {EXDEV, u"impossible de déplacer un fichier d'un disque à un autre"},
    {EBADF, u"le fichier n'est pas ouvert"},
    {ETIMEDOUT, u"délai dépassé"},
};

QString texteDe(const char16_t* t) {
    return QString::fromUtf16(t);
}

} // namespace

// The text is copied into a QString at once, since a later strerror() call may reuse its buffer.
QString texteSysteme(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

QString systeme(int numero) {
    for (const Raison& r : Connues)
        if (r.numero == numero) return texteDe(r.texte);
    return QStringLiteral("%1 (erreur système %2)").arg(texteSysteme(numero)).arg(numero);
}

// The whole text must match, apart from case and outer blanks: "permission denied" finds EACCES,
// but a longer message containing it gives 0.
int numeroDuTexte(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return 0;
    for (const Raison& r : Connues)
        for (const QString& s : textesDuSysteme(r.numero))
            if (t.compare(s.trimmed(), Qt::CaseInsensitive) == 0) return r.numero;
    return 0;
}

QString fichier(QFileDevice::FileError erreur, const QString& chemin, bool ecriture) {
    const QFileInfo info(chemin);
    switch (erreur) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ResourceError:
        // Qt's code for a write that found the disk full (or another resource used up).
        return ecriture ? systeme(ENOSPC) : QStringLiteral("ressource du système épuisée");
    case QFileDevice::ReadError:
        return QStringLiteral("la lecture a échoué (support défectueux ou retiré ?)");
    case QFileDevice::WriteError:
        return QStringLiteral("l'écriture a échoué (disque plein ou retiré ?)");
    case QFileDevice::RenameError:
        return QStringLiteral("le nouveau fichier n'a pas pu prendre la place de l'ancien");
    case QFileDevice::RemoveError:
        return QStringLiteral("le fichier ne peut pas être supprimé");
    case QFileDevice::PermissionsError:
        return systeme(EACCES);
    case QFileDevice::AbortError:
        return systeme(EINTR);
    case QFileDevice::TimeOutError:
        return systeme(ETIMEDOUT);
    // Reached by OpenError, and also by codes such as CopyError, ResizeError or UnspecifiedError.
    default:
        break;
    }
    // Open errors and the rest: what the path is now says why.
    if (info.isDir()) return systeme(EISDIR);
    if (!info.exists()) {
        // A relative path is resolved against the current directory here, so the message names the
        // full folder.
        const QFileInfo dossier(info.absolutePath());
        if (!dossier.exists())
            return QStringLiteral("le dossier « %1 » n'existe pas")
                .arg(QDir::toNativeSeparators(dossier.filePath()));
        // For "/etc/passwd/x" the parent exists but is a file, hence ENOTDIR.
        if (!dossier.isDir()) return systeme(ENOTDIR);
        if (!ecriture) return QStringLiteral("le fichier n'existe pas");
        // The folder exists but the file to write does not: this is put down to a refused
        // creation.
        return systeme(EACCES);
    }
    // Devices and pipes stop here, before their permissions are looked at.
    if (!info.isFile()) return QStringLiteral("ce n'est pas un fichier ordinaire");
    if (ecriture ? !info.isWritable() : !info.isReadable()) return systeme(EACCES);
    return ecriture ? QStringLiteral("le fichier ne peut pas être écrit")
                    : QStringLiteral("le fichier ne peut pas être ouvert");
}

} // namespace Raisons
