// The command-line load: ormel --load FILE --port DEVICE [--start HHHH] [--rapide] [--verify], without
// a display.
#pragma once

namespace Arguments {
class Appel;
}

// Exit codes.
namespace SortieChargement {
inline constexpr int Reussi = 0;
inline constexpr int Echec = 1; // a byte was not echoed, an address not confirmed, or read back wrong
inline constexpr int ArgumentsInvalides = 2; // the command line's parser refuses it (Arguments::Sortie_Refus)
inline constexpr int FichierIllisible = 3;
inline constexpr int PortIndisponible = 4; // the device could not be opened
inline constexpr int CapaciteDepassee = 5; // the code is not what the text asks for: nothing loaded
} // namespace SortieChargement

// appel: ormel's command line, read in the mode --load. A QCoreApplication must exist; no
// window, display or sound device is needed. Progress and every message go to standard error.
// Returns the exit status (128 + the signal's number when SIGINT, SIGTERM or SIGHUP stopped the
// load).
int chargerEnLigneDeCommande(const Arguments::Appel& appel);
