// Reading one of the program's text files whole (the store, a robot program, the help): only an
// ordinary file, and only up to a size the program can use. A named pipe would block the reader
// for ever and a device such as /dev/zero would fill the memory: both are refused before any read.
#pragma once

#include <QByteArray>
#include <QString>

namespace FichierTexte {

enum class Etat {
    Lu,           // octets holds the whole file
    Absent,       // nothing of that name (a folder of its path is missing, or is a file)
    PasUnFichier, // a folder, a named pipe, a device, a socket
    TropGrand,    // more than the limit
    Illisible,    // the system refused to open or read it
};

struct Lecture {
    Etat etat = Etat::Illisible;
    QByteArray octets;
    // Why it was not read, in French, to follow a colon ("c'est un dossier"); empty when read.
    QString raison;
    bool lu() const { return etat == Etat::Lu; }
};

// A file not read, with why.
Lecture refus(Etat etat, const QString& raison);

// Reads the file of that name (kept bytes of NomsDeFichiers reach the file exactly), at most
// limite bytes.
Lecture Lire(const QString& chemin, qint64 limite);

// A size for a message: "4 Mio", "512 Kio", "100 octets".
QString taille(qint64 octets);

// The reason given for a file that is too big.
QString raisonTropGrand(qint64 taille, qint64 limite);

#ifdef Q_OS_UNIX
// The reason given for a file system object that is not an ordinary file (st_mode of stat()).
QString raisonNature(unsigned int mode);
#endif

} // namespace FichierTexte
