// The program's line while the built-in simulated robot runs: the robot in the program's own
// process for the device Peripherique, a real port for any other. The port number the robot was
// put behind at start-up names that device; the other numbers keep their devices, so the user can
// still reach a robot on a port. The same on every system: no pseudo-terminal is needed.
#pragma once

#include "link/Ligne.h"

class Liaison;
class LigneSimulee;

class LigneAvecSimulateur : public Ligne {
    Q_OBJECT
public:
    explicit LigneAvecSimulateur(QObject* parent = nullptr);

    // The device name that stands for the built-in robot, as the status line shows it.
    static QString peripherique();

    LigneSimulee& simulateur() { return *Simulee; }

    // Opens the built-in robot's line or a real port, from the device the settings name; the
    // other one is closed first.
    bool ouvrir(const ReglagesLiaison& reglages) override;
    void fermer() override;
    void fermerSansAttendre() override;
    bool PortOpen() const override;
    qint64 InBufferCount() override;
    QString Input() override;
    bool Output(const QString& texte) override;
    void ViderEntree() override;
    void definirJournal(Journal* journal) override;

private:
    void relier(Ligne* l);
    void suivre(); // takes the error and the counts of the two lines

    Liaison* Reelle;
    LigneSimulee* Simulee;
    Ligne* Active;
};
