// The program's waits: loops that keep processing window and timer events until a flag changes.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace Attente {

// Set when the program ends: every wait returns at once, so nested operations unwind and the
// run can finish instead of waiting for timers that will never fire again.
extern bool Fin_Programme;
// How many waits are running now, one inside another.
extern int Profondeur;

// Processes pending events until fini() is true or the program ends. The loop sleeps in the
// event dispatcher between events, so a wait costs no CPU.
template <class Condition> void Boucle(Condition fini) {
    ++Profondeur;
    while (!fini() && !Fin_Programme)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --Profondeur;
}

} // namespace Attente
