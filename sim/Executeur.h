// The simulated robot's byte-code interpreter: program counter, return stack, the high byte a
// jump carries, and whether the program runs. It decodes each two-byte instruction through the
// language's instruction table and carries out the flow of the program itself (jumps, calls,
// IF, END, faults); what acts on the robot (motors, speeds, run, fire, data) it hands back to
// the robot, which owns the motors and the world. No clock: the robot says when to step.
#pragma once

#include "compiler/ProgrammeCompile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class Executeur {
public:
    // Eight pending calls, as many as the PIC's own hardware stack holds.
    static constexpr int Profondeur_Pile = 8;
    static constexpr int Masque_Adresse = 0x7FFF; // the 24C256's 15-bit addresses

    // What an opcode does, from the statement the instruction table gives it.
    enum class Genre : quint8 {
        Inconnu,
        AdresseHaute, // 0E hh: the high byte of the next jump or call
        Saut,         // GOTO's low byte: jumps
        Appel,        // GOSUB's low byte: calls
        Retour,       // RETURN
        Si,           // IF c: the next two instructions run only while sensor c is set
        Fin,          // END
        Arret,        // S: the motors stop
        MoteurRotation,
        MoteurAvant,
        MoteurArriere,
        Vitesse1,
        Vitesse2,
        Marche, // R n
        Tir,    // F
        PointeurHaut,
        PointeurBas,
        Releve,   // RD n
        Ecriture, // WR n
    };
    static Genre genre(quint8 opcode);
    // An opcode's statement name from the instruction table ("GOTO"), empty for one it does not know.
    static QString nomDe(quint8 opcode);

    enum class Etat : quint8 { Arrete, EnMarche, Termine, EnFaute };

    // One instruction carried out.
    struct Pas {
        int adresse = 0;
        quint8 opcode = 0;
        quint8 operande = 0;
        bool lu = false; // false when the instruction lay beyond the EEPROM's end
        Genre genre = Genre::Inconnu;
        int haut = 0;       // the jump's high byte as it stood when the instruction ran
        bool ajout = false; // V1, V2: the operand adds to the speed (a split value goes on)
        bool vrai = false;  // IF: the sensor was set
    };

    // Runs from that address with an empty stack.
    void demarrer(int adresse);
    // Back to a robot that never ran: stopped, stack empty. The map below stays.
    void reinitialiser();
    void arreter(); // the program stops where it stands
    // Carries out the instruction at the program counter. capteurs has bit i set while sensor i
    // of the world is active (Monde::Capteur).
    Pas executer(const QByteArray& eeprom, quint16 capteurs);
    // A sensor branch taken between two instructions: a jump, or a call that returns to the
    // instruction that would have run. False (and the robot stops on a fault) when a call
    // finds the stack full.
    bool brancher(int adresse, bool appel);

    Etat etat() const { return EtatCourant; }
    bool enMarche() const { return EtatCourant == Etat::EnMarche; }
    int compteur() const { return Compteur; }
    int haut() const { return Haut; }
    int profondeur() const { return Profondeur; }
    int retour(int i) const { return Pile[size_t(i)]; } // i from 0, the oldest call first
    // The fault the program stopped on, in the robot's words ("PILE PLEINE"), empty otherwise.
    const QByteArray& faute() const { return Faute; }
    int adresseFaute() const { return AdresseFaute; }

    // An instruction written out for a trace: "MR 1", "V1 254", "IF CD", "GOTO 0120" (a jump's
    // target from the high byte in force), "?? 42" for an opcode the table does not know.
    static QString texte(quint8 opcode, quint8 operande, int haut);

    // What a view knows of the program by its source, by address: where statements begin and
    // end, and the breakpoints, the addresses where the robot stops before the instruction.
    // The robot itself runs byte code and asks only pointArret() once per instruction.
    struct Instruction {
        int debut = 0;
        int fin = 0; // one past its last byte
    };
    void definirInstructions(const QList<Instruction>& instructions);
    // The statements of a compiled program: each line's bytes, at the robot's addresses.
    static QList<Instruction> instructionsDe(const ProgrammeCompile& p);
    void definirPointsArret(const QList<int>& adresses);
    QList<int> pointsArret() const;
    bool pointArret(int adresse) const {
        return !Carte.empty() && (Carte[size_t(adresse & Masque_Adresse)] & Point_Arret);
    }
    // Whether the address lies inside a statement, past its first byte: a step of a statement
    // goes on through it.
    bool dansInstruction(int adresse) const {
        return !Carte.empty() && (Carte[size_t(adresse & Masque_Adresse)] & Interieur);
    }
    // Whether any statement is known: without them, a statement is one instruction.
    bool instructionsConnues() const { return Instructions_Connues; }
    // The return addresses waiting, the oldest call first.
    QList<int> pile() const { return QList<int>(Pile.cbegin(), Pile.cbegin() + Profondeur); }

private:
    void fauter(int adresse, const QByteArray& message);

    Etat EtatCourant = Etat::Arrete;
    int Compteur = 0;
    int Haut = 0;
    std::array<int, Profondeur_Pile> Pile{};
    int Profondeur = 0;
    int DernierOpcode = -1; // the instruction before, for split speeds
    int DernierOperande = -1;
    QByteArray Faute;
    int AdresseFaute = -1;

    static constexpr quint8 Point_Arret = 1;
    static constexpr quint8 Interieur = 2;
    void preparerCarte();
    std::vector<quint8> Carte; // a flag byte per address of the EEPROM, empty while nothing is known
    bool Instructions_Connues = false;
};
