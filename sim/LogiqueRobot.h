// What the simulated robot does with each line it receives and on its own: its EEPROM, its
// address register, its ports, the program it runs, its motors and the world it moves in, and
// the line faults it can be told to inject. No thread, no I/O, no clock: RobotSimule feeds it
// lines and the time that passes, and sends back what it answers and what it sends.
#pragma once

#include "sim/Executeur.h"
#include "sim/Monde.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <random>
#include <utility>

// Faults the robot injects into its answers, drawn from a generator seeded with `graine`, so a
// test sees the same drops for the same seed and the same lines.
struct FautesRobot {
    quint32 graine = 1;
    double perteOk = 0;        // probability that the "OK" of an answer is not sent
    double perteEcho = 0;      // probability that the echo of AH / AL / WD is lost (command not executed)
    double corruptionEcho = 0; // probability that the echo comes back with a digit altered (not executed)
    int retardMs = 0;          // every answer leaves this long after its line arrived
    bool muet = false;         // the robot neither executes nor answers anything
    // The robot restarts each time the program opens its line, as a board that the port's DTR
    // line resets: for demarrageMs it takes no line (those that come are lost), then it says
    // "RESET"; with demarrageLigne, it is still starting when the first line comes, which it
    // loses, and says "RESET" just after it. Done by the robot's end of the line, which sees the
    // opening.
    bool redemarrageOuverture = false;
    int demarrageMs = 0;
    bool demarrageLigne = false;
    // Every WD stores its byte this far past the robot's address, and echoes where it went: a
    // robot whose pointer is not where it said.
    int decalageEcriture = 0;
    // The echo of WD is "WD hh(" alone, as firmware that does not name the address says it.
    bool echoSansAdresse = false;
};

// One thing the robot did, for a trace: an instruction carried out, a line it sent on its own,
// a sensor branch it took.
struct EvenementTrace {
    enum class Genre : quint8 { Instruction, Emission, Branche };
    Genre genre = Genre::Instruction;
    qint64 temps = 0;   // microseconds of the robot's time
    Executeur::Pas pas; // Instruction: what ran, from which address
    int capteurs = 0;   // the sensor byte the robot acts on, as the report gives it
    Pose pose;          // the robot in the world, as the instruction starts
    QByteArray texte;   // Emission: the line, without its CR LF; Branche: the sensor's name
    int cible = 0;      // Branche: where the program goes
    bool appel = false; // Branche: a call rather than a jump
};

class LogiqueRobot {
public:
    static constexpr int Taille_Eeprom = 32768; // 24C256
    static constexpr int Masque_Adresse = Taille_Eeprom - 1;

    // The robot's clock, in microseconds of its own time.
    static constexpr qint64 Duree_Instruction = 1000; // one two-byte instruction
    static constexpr qint64 Delai_Option = 1000;      // added to each by the option "Delai 1 ms"
    static constexpr qint64 Pas_Monde = 1000;         // the world moves on at least this often
    static constexpr qint64 Unite_Marche = 100000;    // R n runs the motors n times this long
    // The robot's line runs at 9600 baud, ten bits a character: an instruction that echoes waits
    // for its echo to leave, so a program that echoes runs at the pace of the line.
    static constexpr qint64 Bauds = 9600;
    static constexpr int Vitesse_Defaut = 128;     // both speeds after a restart
    static constexpr int Vitesse_Maximale = 1000;  // mm/s: a wheel goes no faster, whatever its speed says
    static constexpr int Vitesse_Registre = 65535; // a run of V1 instructions adds up to this at most

    // Option byte 1 (EEPROM 0000), read at the moment each option matters.
    static constexpr int Option_Auto_Run = 1;
    static constexpr int Option_Echo_Pc = 2;
    static constexpr int Option_Echo_Code = 4;
    static constexpr int Option_Delai = 8;

    enum class EtatProgramme : quint8 {
        Arrete,   // never started, or stopped by "S"
        EnMarche, // running on its own
        EnPause,  // stepped by "D": one instruction per "D"
        Termine,  // ended on END
        EnFaute,  // stopped on a fault: see messageFaute()
    };

    LogiqueRobot();

    // The answer to one line (received without its CR), possibly empty.
    QByteArray traiterLigne(const QByteArray& ligne);
    // A sensor byte set by hand: the robot acts on it (IF, sensor branches) until the world's
    // own byte next changes. Returns the report of the change, empty when the byte the robot
    // reported last is the same.
    QByteArray changerCapteur(int octet);
    // What a power cycle does: the address register goes back to 0, the program and the motors
    // stop, the speeds, the data pointer and the sensor branches start afresh. The EEPROM, the
    // ports, the sensor byte and the robot's place in the world are kept. With the option
    // "Auto Run" set, the program at the program pointer (0002, 0003) then starts.
    void redemarrer();

    // The robot's own time. The lines above are answered at once; what the robot does on its own
    // (run the program it holds, move, report its sensors) moves on only when its time does.
    // Time is the robot's, in microseconds: no clock is read inside the robot, so a test can run
    // a minute of it in a few milliseconds. A caller that comes late catches up in one call.
    // The time passes only while the robot has something of its own to do (its program runs,
    // its motors turn, an instruction is under way): a robot that waits for a line stands still
    // in its own time, however long it waits.
    void avancer(qint64 microsecondes);
    // The robot looks at its sensors without its time moving on (its time suspended): the
    // report of a change made to the world is ready at once.
    void observer();
    // What the robot has sent on its own since the last call (sensor reports, trace lines).
    QByteArray prendreEmissions();
    // How long, in microseconds of the robot's time, until it next has something to do on its
    // own; -1 when it only waits for a line.
    qint64 prochaineEcheance() const;

    const QByteArray& eeprom() const { return Eeprom; }
    void ecrireEeprom(int adresse, const QByteArray& octets);
    int adresseCourante() const { return Adresse; }
    bool enMarche() const { return etatProgramme() == EtatProgramme::EnMarche; }
    int adresseMarche() const { return AdresseMarche; }
    void definirPort(char lettre, int valeur);
    int port(char lettre) const;

    // Starts the program at an address, as "RU" does at the current address.
    void lancer(int adresse);
    // Stops the program where it stands and the motors with it, as "S" does.
    void arreter();
    // The robot's time runs up to its program's next instruction, which is carried out (a window's
    // single step), a breakpoint there passed. False, and the time untouched, when no program
    // runs on its own.
    bool avancerUneInstruction();
    // The same for every instruction of the statement at the counter (all the bytes of its source
    // line, as definirInstructions gave them): it stops once the counter is at the start of a
    // statement or out of what is known, at a breakpoint a branch led to, or at the program's end.
    // The last instruction's time is let run to its end (an R's wait too): the robot then stands
    // before the next statement.
    bool avancerUneInstructionSource();
    // A guard on that loop: more instructions than the longest statement can give (a split
    // value filling the whole EEPROM is 16,384 of them).
    static constexpr int Pas_Max_Instruction = 20000;

    // Breakpoints, and where the program's statements stand, by address (a view found them through
    // the program compiled). The robot running on its own stops before a breakpoint's
    // instruction, its time stopping there: the one who moves its time (the robot's end of the
    // line) then holds it, as the arena's pause does.
    void definirPointsArret(const QList<int>& adresses) { Programme.definirPointsArret(adresses); }
    void definirInstructions(const QList<Executeur::Instruction>& instructions) {
        Programme.definirInstructions(instructions);
    }
    // The breakpoint the program stands before, -1 when none holds it.
    int pointAtteint() const { return PointAtteint; }
    // True once after the program stopped at a breakpoint, for the one who moves the robot's time.
    bool prendreArretSurPoint() { return std::exchange(ArretSignale, false); }

    // What waits, in microseconds of the robot's time: the end of an R (-1: none), the next
    // instruction of a program that runs (-1: none runs).
    qint64 attenteMarche() const { return FinMarche >= 0 ? std::max<qint64>(FinMarche - Temps, 0) : -1; }
    qint64 attenteInstruction() const {
        return Programme.enMarche() && !Pause ? std::max<qint64>(ProchaineInstruction - Temps, 0) : -1;
    }
    EtatProgramme etatProgramme() const;
    const Executeur& executeur() const { return Programme; }
    int compteurProgramme() const { return Programme.compteur(); }
    // The instruction the robot is carrying out: the last one it ran, as long as its time (its
    // millisecond, an R's wait, its echo on the line) is not over; otherwise the one at the
    // program counter, which runs next. During an R, the R.
    int adresseEnCours() const;
    // The two bytes at adresseEnCours(), empty past the EEPROM's end.
    QByteArray instructionEnCours() const;
    // "ARRET 0123 : PILE PLEINE" after a fault, empty otherwise.
    QByteArray messageFaute() const;
    qint64 instructionsExecutees() const { return Instructions; }
    qint64 temps() const { return Temps; }
    int pointeurProgramme() const;
    int pointeurDonnees() const { return PointeurDonnees; }
    int tirs() const { return Tirs; }

    // The last run of consecutive bytes written from outside (WD lines, ecrireEeprom): where a
    // load put the program. Empty (debut -1) until something is written.
    struct Plage {
        int debut = -1;
        int fin = -1; // one past the last byte
        bool operator==(const Plage&) const = default;
    };
    Plage plageEcrite() const { return Ecrite; }
    // The bytes a listing of the program shows: from where the program started, the whole loaded
    // run when it started inside it; with no program under way, the loaded run, else 256 bytes
    // from the program pointer. A counter that went on past the end (onto the erased EEPROM's
    // END) lengthens the range up to it; one that jumped elsewhere, or stands at an odd distance
    // from the start, has the bytes around it instead.
    Plage plageProgramme() const;
    static constexpr int Longueur_Listing = 256;

    // The motors: speeds 1 (left wheel) and 2 (right wheel) as set by V1 and V2, each wheel's
    // direction (1 forward, -1 backward, 0 still), and whether they turn.
    int vitesse(int roue) const { return roue == 1 ? Vitesse1 : Vitesse2; }
    int sens(int roue) const { return roue == 1 ? Sens1 : Sens2; }
    bool moteursEnMarche() const { return Moteurs; }

    // The sensor byte the robot acts on and reports: the world's, or the one set by hand.
    int capteurs() const { return CapteurManuel >= 0 ? CapteurManuel : CapteurMonde; }
    // The world. After an edit, the report of a change leaves at the next avancer().
    const Monde& monde() const { return Arene; }
    Monde& monde() { return Arene; }

    // Called for every instruction, every line sent on its own and every branch taken; none is
    // built while it is empty.
    void definirObservateur(std::function<void(const EvenementTrace&)> observateur);

    // Setting the faults reseeds the generator and clears the three counters.
    void definirFautes(const FautesRobot& f);
    const FautesRobot& fautes() const { return Fautes; }
    int echosSupprimes() const { return EchosSupprimes; }
    int okSupprimes() const { return OkSupprimes; }
    int echosCorrompus() const { return EchosCorrompus; }

private:
    // A sensor branch set by the Instant Commander's IF line.
    struct Branche {
        bool active = false;
        int adresse = 0;
        bool appel = false;
    };

    bool tirage(double probabilite);
    QByteArray ok();
    QByteArray commandeAvecEcho(const QByteArray& ligne);
    QByteArray ligneSi(const QByteArray& ligne);
    QByteArray pasAPas();
    void avancerAdresse() { Adresse = (Adresse + 1) & Masque_Adresse; }
    void noterEcriture(int adresse, int n);
    int pointeur(int adresse) const; // the 15-bit pointer kept high byte first at adresse

    void executerInstruction(bool pasAPas);
    void appliquer(const Executeur::Pas& p);
    void finDeProgramme();
    void prendreBranche();
    void emettre(const QByteArray& ligne); // one line, without its CR LF
    void tracer(EvenementTrace e);

    bool occupe() const; // the robot's time passes
    void integrer(qint64 jusqua);
    void verifierCapteurs();
    quint16 masqueCapteurs() const;
    void noterFronts();
    void commanderMoteurs(int sens1, int sens2);
    void arreterMoteurs();
    void appliquerRoues();

    QByteArray Eeprom;
    int Adresse = 0;
    int AdresseMarche = 0;
    std::array<int, 3> Ports{};
    int Capteur = -1; // the byte reported last; not known yet: the first value set is always reported
    int CapteurMonde = 0;
    int CapteurManuel = -1;
    FautesRobot Fautes;
    std::mt19937 Generateur;
    int EchosSupprimes = 0;
    int OkSupprimes = 0;
    int EchosCorrompus = 0;
    QByteArray Emissions;

    Executeur Programme;
    bool Pause = false;
    qint64 Temps = 0;
    qint64 TempsMonde = 0;           // the world has moved on up to here
    qint64 ProchaineInstruction = 0; // while the program runs on its own
    // The last instruction run, and when its time is over; -1 once the program is stopped.
    int AdresseEnCours = -1;
    qint64 FinInstruction = -1;
    qint64 FinMarche = -1; // the motors stop then (R), -1 when they run on
    qint64 Instructions = 0;
    int Vitesse1 = Vitesse_Defaut;
    int Vitesse2 = Vitesse_Defaut;
    int Sens1 = 1;
    int Sens2 = 1;
    bool Moteurs = false;
    int PointeurDonnees = 0;
    int Tirs = 0;
    Plage Ecrite;
    std::array<Branche, 9> Branches{};
    quint16 MasquePrecedent = 0; // sensors set at the last look, for the branches' rising edges
    quint16 Fronts = 0;          // sensors that came on since the last instruction
    Monde Arene;
    std::function<void(const EvenementTrace&)> Observateur;
    int PointAtteint = -1; // the program stands before this breakpoint
    int Franchi = -1;      // a breakpoint the next instruction passes (a step, a resumed run)
    bool ArretSignale = false;
};
