// The robot's end of a serial line, without the line itself: it gathers the bytes the PC sends
// into lines, hands each to the robot's logic, keeps a record of what arrived and when, and holds
// the answers until the moment they leave (a delay asked for on purpose, the line's own speed,
// the EEPROM's write time). The pseudo-terminal robot and the robot in the program's own process
// both stand on it. No thread, no I/O: the caller gives the time.
#pragma once

#include "sim/LogiqueRobot.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <deque>
#include <optional>

class BoutRobot {
public:
    using Horloge = std::chrono::steady_clock;
    using Instant = Horloge::time_point;

    struct LigneRecue {
        QByteArray texte; // without its CR; a LF at the start of a line dropped
        Instant quand;    // when its CR reached the robot
    };

    explicit BoutRobot(LogiqueRobot& logique);

    // Bytes from the PC, written at instant t.
    void recevoir(const char* octets, qsizetype n, Instant t);
    // Bytes the robot sends of its own (a notice, a test's text): they leave after what is
    // already waiting.
    void envoyer(const QByteArray& octets, Instant t);
    // Everything due to leave by instant t, in order; the robot's own time moves on to t too.
    QByteArray aEmettre(Instant t);
    // When something is next due to leave or the robot next has something to do on its own.
    std::optional<Instant> prochaineEcheance() const;
    // A line cut: what was waiting to leave is lost, a half-received line too.
    void couper();
    // The robot restarts at instant t: what it was about to answer is lost, a half-received line
    // too; for `demarrage` it takes no line (the lines that come are recorded, and lost), then it
    // says "RESET". jusquALaLigne: it is still starting when the next line comes, which it loses,
    // and says "RESET" then.
    void redemarrer(Instant t, std::chrono::microseconds demarrage = {}, bool jusquALaLigne = false);

    // The line's speed: each character takes bitsParCaractere / bauds seconds each way (start
    // bit, data bits, parity, stop bits: 4800 8N1 is 480 characters a second). A line reaches the
    // robot when its CR has crossed; each line of an answer reaches the PC when its last
    // character has, one after the other. 0 bauds: answers leave at once (the tests' default).
    void definirVitesse(int bauds, double bitsParCaractere = 10);
    int bauds() const { return Bauds; }
    double bitsParCaractere() const { return BitsParCaractere; }
    // How long the robot takes to store one byte in its EEPROM before it answers (a 24C256's
    // write cycle is 5 ms); 0 by default. The robot takes the next line only once it is done.
    void definirTempsEcriture(std::chrono::microseconds duree) { TempsEcriture = duree; }
    std::chrono::microseconds tempsEcriture() const { return TempsEcriture; }

    // The robot's own time runs facteur times as fast as the wall clock (1 to 10: a window's
    // speed), or stands still while suspended (a window's pause): program, motors and world wait,
    // lines are still answered. Both take effect at instant t. A program that comes to a
    // breakpoint suspends the robot's time there, as the pause does.
    void definirFacteurTemps(int facteur, Instant t);
    int facteurTemps() const { return Facteur; }
    void suspendre(bool suspendu, Instant t);
    bool suspendu() const { return Suspendu; }
    // A single step at instant t: the robot's time is suspended, then runs up to the program's next
    // instruction, which is carried out. False when no program runs on its own.
    bool unPas(Instant t);
    // The same for the whole statement at the counter (LogiqueRobot::avancerUneInstructionSource).
    bool unPasSource(Instant t);
    static constexpr int Facteur_Maximal = 10;

    const QList<LigneRecue>& lignes() const { return Lignes; }
    QList<QByteArray> textes() const;
    QByteArray octets() const { return Octets; }
    void effacerHistorique();

    // A robot's line buffer is short: the bytes of a longer line past this are dropped.
    static constexpr int Longueur_Ligne_Max = 4096;
    // The history keeps the most recent lines and bytes only, so a long run stays bounded.
    static constexpr int Lignes_Gardees = 100000;
    static constexpr int Octets_Gardes = 16 * 1024 * 1024;
    // The longest the robot's own time is left to run before it is caught up, in microseconds.
    static constexpr qint64 Pas_Propre_us = 5000;

private:
    struct Depart {
        Instant quand;
        QByteArray octets;
    };
    // Time on the wire for n characters.
    std::chrono::nanoseconds duree(qsizetype n) const;
    void traiter(const QByteArray& ligne, Instant t);
    // An answer waits for the delay asked for; what the robot sends of its own does not.
    void planifier(const QByteArray& reponse, Instant pret, bool propre = false);
    void avancerRobot(Instant t);
    // unPas and unPasSource: the robot's time suspended at t, then the step avancer makes.
    bool pas(Instant t, bool (LogiqueRobot::*avancer)());

    LogiqueRobot& Logique;
    QByteArray LigneEnCours;
    Instant DebutLigne{};         // when the first character of the line in progress arrived
    Instant FinReceptionPc{};     // when the PC's last byte so far has crossed the wire
    Instant FinEmission{};        // when the robot's last answer so far has crossed the wire
    Instant FinReponses{};        // when the last answer to a line is due to leave
    Instant Libre{};              // when the robot is done with the last line it took (its write)
    Instant Demarre{};            // a line that comes before this finds the robot still starting
    bool DemarreALaLigne = false; // the robot is starting until a line comes
    std::deque<Depart> Departs;   // answers waiting for their time, in order
    QList<LigneRecue> Lignes;
    QByteArray Octets;
    int Bauds = 0;
    double BitsParCaractere = 10;
    std::chrono::microseconds TempsEcriture{0};
    bool HorlogeRobotPartie = false;
    Instant HorlogeRobot{}; // the robot's time has been caught up to this wall instant
    int Facteur = 1;
    bool Suspendu = false;
};
