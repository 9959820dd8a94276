// The command-line compile: ormel --compile FILE [--start HHHH] [--labels], without a display.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// Codes de sortie.
namespace SortieCompilation {
inline constexpr int Reussie = 0;
inline constexpr int CapaciteDepassee = 1; // the code was written, but is not what the text asks
inline constexpr int ArgumentsInvalides = 2;
inline constexpr int FichierIllisible = 3; // the program cannot be read, or the code not written
} // namespace SortieCompilation

// arguments is the whole command line, the program's name first. The code window text goes to
// sortie byte for byte (Windows-1252, CR LF) and nothing else; diagnostics, the label list and
// messages go to erreurs, one per line. Returns the exit status.
int compilerEnLigneDeCommande(const QStringList& arguments, FILE* sortie, FILE* erreurs);

// Reads a robot program from a file as the editor would hold it: Windows-1252, and a line end
// of LF alone (a file written on Linux) taken as CR LF. False, with the reason, when it cannot.
bool lireProgramme(const QString& fichier, QString* texte, QString* erreur);
