// A simulated robot on the master side of a pseudo-terminal, in its own thread: the program
// opens chemin() with QSerialPort exactly as it opens a real robot's serial line.
#pragma once

#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class RobotSimule {
public:
    using Fautes = FautesRobot;

    // What a window shows of the robot, taken in one go under the lock: a copy that shares no
    // data with the robot's thread.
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
    };
    Instantane instantane() const;
    // The snapshot's revision alone: a window asks it every frame, the snapshot only when it moved.
    quint64 revision() const;

    RobotSimule();
    ~RobotSimule(); // stops the thread, closes the pty, removes the link

    RobotSimule(const RobotSimule&) = delete;
    RobotSimule& operator=(const RobotSimule&) = delete;

    // Opens the pty (raw: no echo, no CR/LF translation), starts the thread and sends "RESET".
    bool demarrer(QString* erreur = nullptr);
    // A symbolic link in a private temporary folder to the current /dev/pts/N; it keeps its
    // name across raccrocher() / revenir().
    QString chemin() const;

    void envoyer(const QByteArray& octets);
    QList<QByteArray> lignesRecues() const; // without their CR; LF at the start of a line dropped
    // The same lines with the time each reached the robot, to check the pace the program keeps.
    QList<BoutRobot::LigneRecue> lignesDatees() const;
    QByteArray octetsRecus() const;
    void effacerHistorique();

    QByteArray eeprom() const;
    void ecrireEeprom(int adresse, const QByteArray& octets);
    int adresseCourante() const;
    bool enMarche() const;
    int adresseMarche() const;
    void definirPort(char lettre, int valeur);
    void definirCapteur(int octet);
    // Starts the program at an address, as "RU" there would.
    void lancer(int adresse);

    // Edits of the world, at once for the sensors (a change is reported on the line).
    void deplacerObstacle(int i, const QRectF& rectangle);
    void deplacerBalise(int i, const QPointF& position);
    void placerRobot(const Pose& pose);
    // The world as at start (layout, robot, trail), the program and the motors stopped.
    void reinitialiserArene();

    // The robot's own time: suspended or running, its pace (1 to 10 times the wall clock), and a
    // single step up to and through the program's next instruction (the time stays suspended).
    void suspendre(bool suspendu);
    bool suspendu() const;
    void definirFacteurTemps(int facteur);
    int facteurTemps() const;
    bool unPas();

    // Called, under the robot's lock, whenever the robot may have changed: a line came, its time
    // moved on, something outside changed it. It must only take note (post an event, set a flag):
    // it may come from any thread, and must call nothing of this robot. One watcher at a time (the
    // arena window); an empty function removes it, and once that call returns it is called no more.
    void definirAvis(std::function<void()> avis);

    // The line's own speed and the EEPROM's write time, so that what a user with a robot would
    // see can be measured (both off by default: the tests run at full speed).
    void definirVitesse(int bauds, double bitsParCaractere = 10);
    void definirTempsEcriture(std::chrono::microseconds duree);
    // The line's speed follows the settings the program set on the port (its speed and stop
    // bits; a pseudo-terminal always carries 8 data bits without parity), read again whenever
    // bytes come from the program. Off by default.
    void suivreReglagesLigne(bool suivre);
    int bauds() const; // the speed the robot keeps now, 0 for none

    void definirFautes(const Fautes& f);
    Fautes fautes() const;
    int echosSupprimes() const;
    int okSupprimes() const;
    int echosCorrompus() const;

    // Closes the master side: the program's end of the line is hung up and the link is removed.
    void raccrocher();
    // The device comes back: a new pty behind the same path, and a new "RESET" notice.
    bool revenir(QString* erreur = nullptr);

    // Called from the robot's thread for every line received (standalone journal). The
    // journal may call the getters and envoyer(), not raccrocher() or revenir(), which wait
    // for that thread.
    void definirJournal(std::function<void(const QByteArray&)> journal);

    static constexpr int Longueur_Ligne_Max = BoutRobot::Longueur_Ligne_Max;

private:
    using Horloge = BoutRobot::Horloge;

    bool ouvrirPty(QString* erreur); // under the lock
    void fermerPty();                // under the lock, on the worker (or with no worker)
    void reveiller();
    void changer(); // under the lock: a new revision, the watcher told, the thread woken
    void boucle();
    void ecrireSortie();      // under the lock
    void lireReglagesLigne(); // under the lock

    mutable std::mutex Verrou;
    std::condition_variable Fait;
    std::thread Fil;
    int Tube[2] = {-1, -1}; // wakes the thread up
    int Maitre = -1;
    int Esclave = -1; // held open so the master never sees a hang-up while the program is away
    bool LigneMorte = false;
    bool Arret = false;
    bool DemandeRaccrocher = false;
    bool SuivreReglages = false;
    QTemporaryDir Dossier;
    QString Lien;

    LogiqueRobot Logique;
    BoutRobot Bout{Logique};
    QByteArray Sortie; // bytes due to leave, waiting for room in the pty
    std::function<void(const QByteArray&)> Journal;
    std::function<void()> Avis;
    quint64 Revision = 0;
};
