// What a window shows of a simulated robot, and what it may change there: the world, the program
// it runs, its own time. The robot on a pseudo-terminal (RobotSimule, in a thread of its own) and
// the robot in the program's own process (LigneSimulee, the built-in robot behind --simulateur)
// both offer it, so the arena window shows either.
#pragma once

#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>

class RobotArene {
public:
    // What a window shows of the robot, taken in one go: a copy that shares no data with the
    // robot, whatever thread it runs on.
    struct Instantane {
        quint64 revision = 0; // changes whenever the robot may have changed
        qint64 temps = 0;     // the robot's own time, microseconds
        double largeur = Monde::Largeur_Defaut;
        double hauteur = Monde::Hauteur_Defaut;
        Pose pose;
        QList<QPointF> trainee;
        QList<QRectF> obstacles;
        std::array<QPointF, Monde::Nombre_Balises> balises{};
        quint16 capteursMonde = 0; // bit c set while sensor c of the world is active (Monde::Capteur)
        // Where the whiskers (CD, CG) and the radar beams (RD, RG) stop (Monde::finMoustache,
        // Monde::finRadar), by sensor.
        std::array<QPointF, 4> fins{};
        int octetCapteurs = 0; // the byte the robot acts on and reports
        double roueGauche = 0; // mm/s
        double roueDroite = 0;
        LogiqueRobot::EtatProgramme etat = LogiqueRobot::EtatProgramme::Arrete;
        int compteur = 0;
        int enCours = 0;        // the instruction being carried out (LogiqueRobot::adresseEnCours)
        QByteArray instruction; // its two bytes
        int haut = 0;           // the high byte the next jump takes (Executeur::haut)
        QByteArray faute;       // "ARRET 0123 : PILE PLEINE", or empty
        qint64 instructions = 0;
        int debutOctets = 0;
        QByteArray octets; // the EEPROM from debutOctets: the program's bytes (plageProgramme)
        bool suspendu = false;
        int facteur = 1;
        // What the robot holds, for a view of it while it is stopped.
        int pointAtteint = -1; // the breakpoint the program stands before, -1 for none
        QList<int> pile;       // the return addresses of the calls waiting, the oldest first
        int vitesse1 = 0;      // the speed registers V1 and V2
        int vitesse2 = 0;
        int sens1 = 1; // each wheel's direction: 1 forward, -1 backward, 0 still
        int sens2 = 1;
        bool moteurs = false;
        qint64 attenteMarche = -1;      // microseconds left of an R, -1 for none
        qint64 attenteInstruction = -1; // until the next instruction of a program that runs
        int options1 = 0;               // the option bytes, EEPROM 0000 and 0001
        int options2 = 0;
        int pointeurDonnees = 0;
        int tirs = 0;
    };

    virtual ~RobotArene() = default;

    virtual Instantane instantane() const = 0;
    // The snapshot's revision alone: a window asks it every frame, the snapshot only when it moved.
    virtual quint64 revision() const = 0;

    // Edits of the world, at once for the sensors (a change is reported on the line).
    virtual void deplacerObstacle(int i, const QRectF& rectangle) = 0;
    virtual void deplacerBalise(int i, const QPointF& position) = 0;
    virtual void placerRobot(const Pose& pose) = 0;
    // The world as at start (layout, robot, trail), the program and the motors stopped.
    virtual void reinitialiserArene() = 0;

    // The robot's own time: suspended or running, its pace (1 to 10 times the wall clock), and a
    // single step up to and through the program's next instruction (the time stays suspended).
    virtual void suspendre(bool suspendu) = 0;
    virtual bool suspendu() const = 0;
    virtual void definirFacteurTemps(int facteur) = 0;
    virtual int facteurTemps() const = 0;
    virtual bool unPas() = 0;
    // The same through a whole statement (all the bytes of its source line).
    virtual bool unPasSource() = 0;
    // Where the program's statements stand and the breakpoints, by address, as a view found them
    // through the program compiled: the robot stops before a breakpoint, its time suspended.
    virtual void definirSource(const QList<Executeur::Instruction>& instructions,
                               const QList<int>& pointsArret) = 0;

    // Called whenever the robot may have changed: a line came, its time moved on, something
    // outside changed it. It must only take note (post an event, set a flag): it may come from
    // the robot's own thread, under its lock, and must call nothing of this robot. One watcher at
    // a time (the arena window); an empty function removes it, and once that call returns it is
    // called no more.
    virtual void definirAvis(std::function<void()> avis) = 0;

protected:
    // The snapshot of a robot's logic and its end of the line (under the lock that guards them,
    // if any).
    static Instantane prendre(const LogiqueRobot& logique, const BoutRobot& bout, quint64 revision);

    // Copies handed to other threads share no data with the robot's own: Qt's implicit sharing
    // checks its reference count with a relaxed load, which a thread sanitizer reports as a race.
    static QByteArray copieProfonde(const QByteArray& octets) {
        return QByteArray(octets.constData(), octets.size());
    }
    template <class T> static QList<T> copieProfonde(const QList<T>& liste) {
        return QList<T>(liste.cbegin(), liste.cend());
    }
};
