/*
 * Starts the simulated robot first, since its path fills the unnamed ports from which the program
 * is then started.
 */
#include "Banc.h"

#include <QDeadlineTimer>

Banc::~Banc() {
    // The program goes before the robot it talks to.
    arreter();
}

bool Banc::demarrer() {
    if (!robot.demarrer(&erreur)) return false;
    for (int n = 1; n <= 4; ++n)
        if (!options.peripheriques.contains(n)) options.peripheriques[n] = robot.chemin();
    return BancProgramme::demarrer();
}

bool Banc::attendreLignes(int n, int ms) {
    QDeadlineTimer fin(ms);
    while (robot.lignesRecues().size() < n && !fin.hasExpired())
        patienter(2);
    // Counts again, so lines received during the last wait still pass.
    return robot.lignesRecues().size() >= n;
}
