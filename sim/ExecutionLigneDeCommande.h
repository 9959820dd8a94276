// ormel-sim --executer FILE [--start HHHH] [--duree S] [--trace] [--arret LIGNE]...: the simulated
// robot runs a program in its world, with no line and no display, and says how it ended.
#pragma once

#include <cstdio>

namespace Arguments {
class Appel;
}

// Codes de sortie.
namespace SortieExecution {
inline constexpr int Terminee = 0;         // the program ended on END
inline constexpr int FichierIllisible = 1; // the file cannot be read, or its code does not fit
inline constexpr int ArgumentsInvalides = 2;
inline constexpr int Faute = 3;      // the robot stopped on a fault
inline constexpr int EnMarche = 4;   // the program still ran when the time was up
inline constexpr int PointArret = 5; // the program came to a line of --arret
} // namespace SortieExecution

inline constexpr double Duree_Execution_Defaut = 10; // seconds of the robot's time

// appel: ormel-sim's command line, read in the mode --executer. The trace and the end state go
// to sortie; diagnostics and messages to erreurs. Returns the exit status.
int executerEnLigneDeCommande(const Arguments::Appel& appel, FILE* sortie, FILE* erreurs);
