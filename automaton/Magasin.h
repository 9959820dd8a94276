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
};

namespace Magasin {

// Reads the store file. A missing or unreadable file gives seven empty slots; *erreur then says
// why, in French, for the caller to show or not (it is emptied when the file was read).
ContenuMagasin Lire(const QString& chemin, QString* erreur = nullptr);

// Writes the seven slots as "Sauve" does. The old file is replaced only once the new content is
// entirely on disk: on any failure it stays byte for byte as it was, no temporary file is left,
// the result is false and *erreur names the file and the system's reason.
bool Ecrire(const QString& chemin, const std::array<QString, 7>& programmes, QString* erreur = nullptr);

// The two halves of the file format, without the file: the bytes of a file understood by the
// reading rules, and the bytes that "Sauve" writes for seven slots.
ContenuMagasin Analyser(const QByteArray& octets);
QByteArray Composer(const std::array<QString, 7>& programmes);

// c:\PROG.AUT on Windows; elsewhere PROG.AUT in the program's per-user data folder. The
// command line may name another (the program's owner keeps which one is used).
QString CheminParDefaut();

} // namespace Magasin
