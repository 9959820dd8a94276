// The entry procedure: settings, the two first windows, the port open.
#pragma once

#include <QString>
#include <QStringList>

class RobotSimule;
class Journal;

namespace Demarrage {

struct Options {
    bool simulateur = false; // start the built-in simulated robot and connect the port to it
    QString journal;         // session journal file
    QString magasin;         // the automaton store file
    QStringList erreurs;     // unreadable options, in French
};

// Reads --simulateur, --com N=DEVICE, --magasin FILE, --journal FILE.
Options LireOptions(const QStringList& arguments);

// The start-up sequence: read the store, create the configuration and main windows, fill the
// lists, show the configuration window, then go on to the main window with the port open.
void Demarrer();

// Where the built-in simulated robot lives while the program runs (null without --simulateur).
RobotSimule* Simulateur();
// Starts it and points the selected port at it. False, with a French message, on failure.
bool DemarrerSimulateur(QString* erreur);

// The whole program's window: prepares fonts, style, journal and store from the options.
void Preparer(const Options& o);

// Tears down what Demarrer built (tests start the program many times in one process).
void Arreter();

} // namespace Demarrage
