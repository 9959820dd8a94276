// The command-line compile: ormel --compile FILE [--start HHHH] [--labels], without a display.
#pragma once

#include "compiler/ProgrammeCompile.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace Arguments {
class Appel;
}

// Exit codes.
namespace SortieCompilation {
inline constexpr int Reussie = 0;
inline constexpr int CapaciteDepassee = 1;   // the code was written, but is not what the text asks
inline constexpr int ArgumentsInvalides = 2; // the command line's parser refuses it (Arguments::Sortie_Refus)
inline constexpr int FichierIllisible = 3;   // the program cannot be read, or the code not written
} // namespace SortieCompilation

// appel: ormel's command line, read in the mode --compile. The code window text goes to sortie
// byte for byte (Windows-1252, CR LF) and nothing else; diagnostics, the label list and messages
// go to erreurs, one per line. Returns the exit status.
int compilerEnLigneDeCommande(const Arguments::Appel& appel, FILE* sortie, FILE* erreurs);

// A compile's diagnostics as the command line shows them, one a line: "ligne N : message", a
// message repeated on many lines given three times and then counted (ListeDiagnostics).
void ecrireDiagnostics(FILE* erreurs, const ProgrammeCompile& programme);

// The largest program file read. The robot's EEPROM holds 32 KiB of byte code, two bytes per
// instruction, and a line of text makes at most a few dozen bytes: a whole EEPROM of code is a
// few hundred KiB of text, and 1 MiB leaves room for comments.
inline constexpr qint64 Taille_Max_Programme = 1024 * 1024;

// Reads a robot program from a file as the editor would hold it: Windows-1252, and a line end
// of LF alone (a file written on Linux) taken as CR LF. Only an ordinary file of at most
// Taille_Max_Programme bytes is read. False, with the reason in French, when it cannot.
bool lireProgramme(const QString& fichier, QString* texte, QString* erreur);
