// A simulated robot on the master side of a pseudo-terminal, in its own thread: the program
// opens chemin() with QSerialPort exactly as it opens a real robot's serial line.
#pragma once

#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"
#include "sim/RobotArene.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class RobotSimule : public RobotArene {
public:
    using Fautes = FautesRobot;

    // Taken in one go under the lock.
    Instantane instantane() const override;
    quint64 revision() const override;

    RobotSimule();
    ~RobotSimule() override; // stops the thread, closes the pty, removes the link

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

    // What the arena window changes; the watcher is called under the robot's lock, from any
    // thread.
    void deplacerObstacle(int i, const QRectF& rectangle) override;
    void deplacerBalise(int i, const QPointF& position) override;
    void placerRobot(const Pose& pose) override;
    void reinitialiserArene() override;
    void suspendre(bool suspendu) override;
    bool suspendu() const override;
    void definirFacteurTemps(int facteur) override;
    int facteurTemps() const override;
    bool unPas() override;
    bool unPasSource() override;
    void definirSource(const QList<Executeur::Instruction>& instructions,
                       const QList<int>& pointsArret) override;
    void definirAvis(std::function<void()> avis) override;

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
    void ouvertureVue();      // under the lock: the device was opened
    void lireReglagesLigne(); // under the lock

    mutable std::mutex Verrou;
    std::condition_variable Fait;
    std::thread Fil;
    int Tube[2] = {-1, -1}; // wakes the thread up
    int Maitre = -1;
    int Esclave = -1;  // held open so the master never sees a hang-up while the program is away
    int Veilleur = -1; // inotify: sees the program open the device (a board reset on opening)
    int Veille = -1;   // the watch on the current /dev/pts/N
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
