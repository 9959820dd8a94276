// What the simulated robot does with each line it receives: its EEPROM, its address register,
// its ports, its run state, and the line faults it can be told to inject. No thread, no I/O:
// RobotSimule feeds it lines and sends back what it answers.
#pragma once

#include <QByteArray>
#include <array>
#include <random>

// Faults the robot injects into its answers, drawn from a generator seeded with `graine`, so a
// test sees the same drops for the same seed and the same lines.
struct FautesRobot {
    quint32 graine = 1;
    double perteOk = 0;        // probability that the "OK" of an answer is not sent
    double perteEcho = 0;      // probability that the echo of AH / AL / WD is lost (command not executed)
    double corruptionEcho = 0; // probability that the echo comes back with a digit altered (not executed)
    int retardMs = 0;          // every answer leaves this long after its line arrived
    bool muet = false;         // the robot neither executes nor answers anything
};

class LogiqueRobot {
public:
    static constexpr int Taille_Eeprom = 32768; // 24C256
    static constexpr int Masque_Adresse = Taille_Eeprom - 1;

    LogiqueRobot();

    // The answer to one line (received without its CR), possibly empty.
    QByteArray traiterLigne(const QByteArray& ligne);
    // The report sent on its own when the sensor byte changes; empty when it did not change.
    QByteArray changerCapteur(int octet);
    // What a power cycle does: the address register goes back to 0 and the program stops.
    // The EEPROM, the ports and the sensor byte are kept.
    void redemarrer();

    // The robot's own time. The lines above are answered at once; what the robot does on its own
    // (run the program it holds, move, report its sensors) moves on only when its time does.
    // Time is the robot's, in microseconds: no clock is read inside the robot, so a test can run
    // a minute of it in a few milliseconds.
    void avancer(qint64 microsecondes);
    // What the robot has sent on its own since the last call (sensor reports, trace lines).
    QByteArray prendreEmissions();
    // How long, in microseconds of the robot's time, until it next has something to do on its
    // own; -1 when it only waits for a line.
    qint64 prochaineEcheance() const;

    const QByteArray& eeprom() const { return Eeprom; }
    void ecrireEeprom(int adresse, const QByteArray& octets);
    int adresseCourante() const { return Adresse; }
    bool enMarche() const { return Marche; }
    int adresseMarche() const { return AdresseMarche; }
    void definirPort(char lettre, int valeur);
    int port(char lettre) const;

    // Setting the faults reseeds the generator and clears the three counters.
    void definirFautes(const FautesRobot& f);
    const FautesRobot& fautes() const { return Fautes; }
    int echosSupprimes() const { return EchosSupprimes; }
    int okSupprimes() const { return OkSupprimes; }
    int echosCorrompus() const { return EchosCorrompus; }

private:
    bool tirage(double probabilite);
    QByteArray ok();
    QByteArray commandeAvecEcho(const QByteArray& ligne);
    void avancer() { Adresse = (Adresse + 1) & Masque_Adresse; }

    QByteArray Eeprom;
    int Adresse = 0;
    bool Marche = false;
    int AdresseMarche = 0;
    std::array<int, 3> Ports{};
    int Capteur = -1; // not known yet: the first value set is always reported
    FautesRobot Fautes;
    std::mt19937 Generateur;
    int EchosSupprimes = 0;
    int OkSupprimes = 0;
    int EchosCorrompus = 0;
    QByteArray Emissions;
};
