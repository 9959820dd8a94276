// The store file of the automaton's seven slots (PROG.AUT): reading it, writing it without ever
// losing the previous file, and where it lives.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// What the store file gave: the text of each slot (slot n at index n - 1, lines separated by
// CR LF) and, for each, whether it received content from the file, so that its light turns green.
struct ContenuMagasin {
    std::array<QString, 7> Prog_Text;
    std::array<bool, 7> recu{};
    // The file has lines, but none of them went into a slot: there is no header "#PROG 1" to
    // "#PROG 7" with lines under it. "Sauve" would replace them all by seven headers.
    bool sansProgramme = false;
    qsizetype lignes = 0; // lines in the file, headers included
    // What the file held when it was read (Magasin::Empreinte), to tell at "Sauve" whether
    // someone wrote it since.
    QByteArray empreinte;
};

// Which slots differ, between the store as this window read it and now: changed here (by "MEM")
// and changed in the file (another window's "Sauve", an editor). Slot n at index n - 1.
struct EcartsMagasin {
    std::array<bool, 7> ici{};
    std::array<bool, 7> fichier{};
};

namespace Magasin {

// The largest store file read. Seven scripts typed in the editor make a few KiB, and the robot's
// whole EEPROM is 32 KiB: 1 MiB leaves ample room and keeps a wrong file from filling the memory.
inline constexpr qint64 Taille_Max = 1024 * 1024;

// Reads the store file. A missing or unreadable file (a folder, a named pipe, a device, a file
// over Taille_Max) gives seven empty slots; *erreur then says why, in French, for the caller to
// show or not. It also warns of a file that filled no slot; it is empty when all went well.
ContenuMagasin Lire(const QString& chemin, QString* erreur = nullptr);

// Whether anything stands at that path (a missing store is the ordinary first start).
bool Existe(const QString& chemin);

// What to ask before "Sauve" replaces this file, in French; empty when nothing would be lost that
// the slots do not hold: no file, an ordinary store, or something Ecrire refuses anyway. Asked for
// a file that filled no slot, and for one that could not be read (too big, unreadable).
QString AvantDeRemplacer(const QString& chemin);

// Writes the seven slots as "Sauve" does. The old file is replaced only once the new content is
// entirely on disk: on any failure it stays byte for byte as it was, no temporary file is left,
// the result is false and *erreur names the file and the reason. Anything but an ordinary file
// (a folder, a named pipe, a device) is refused before anything is written. Through a symbolic
// link, the file it names is replaced and the link kept.
bool Ecrire(const QString& chemin, const std::array<QString, 7>& programmes, QString* erreur = nullptr);

// What a store file holds, in a few bytes: equal for equal contents. A missing file has its own,
// and so has a file that cannot be read.
QByteArray Empreinte(const QByteArray& octets);
QByteArray EmpreinteAbsent();
// The file that "Sauve" would write for these slots.
QByteArray Empreinte(const std::array<QString, 7>& programmes);

// The store file read again before "Sauve" replaces it: what it holds now, and whether it changed
// since the reading that gave empreinteLue. lisible: it was read (a file that cannot be read, or
// that filled no slot, is AvantDeRemplacer's to ask about).
struct Releve {
    ContenuMagasin contenu;
    bool change = false;
    bool lisible = false;
};
Releve Relire(const QString& chemin, const QByteArray& empreinteLue);

// The slots as read (lu), as they are here (ici) and as the file holds them now (fichier). Two
// texts that "Sauve" writes the same (a last line end added) count as the same.
EcartsMagasin Comparer(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                       const std::array<QString, 7>& fichier);
// What to write to keep the other's work: each slot changed here, the file's for the others.
std::array<QString, 7> Fusionner(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                                 const std::array<QString, 7>& fichier);
// The question "Sauve" asks when the file changed since it was read, in French.
QString QuestionChangement(const QString& chemin, const EcartsMagasin& ecarts);

// The two halves of the file format, without the file: the bytes of a file understood by the
// reading rules, and the bytes that "Sauve" writes for seven slots.
ContenuMagasin Analyser(const QByteArray& octets);
QByteArray Composer(const std::array<QString, 7>& programmes);

// c:\PROG.AUT on Windows; elsewhere PROG.AUT in the program's per-user data folder. The
// command line may name another (the program's owner keeps which one is used).
QString CheminParDefaut();

} // namespace Magasin
