// The simulated robot in the program's own process, as a line the session talks through: no
// pseudo-terminal, no thread. The built-in robot behind --simulateur, on every system, and what
// the protocol's, the load's and the options' tests run against.
#pragma once

#include "link/Ligne.h"
#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"
#include "sim/RobotArene.h"

#include <QTimer>

#include <chrono>

class LigneSimulee : public Ligne, public RobotArene {
    Q_OBJECT
public:
    explicit LigneSimulee(QObject* parent = nullptr);
    ~LigneSimulee() override;

    bool ouvrir(const ReglagesLiaison& reglages) override;
    void fermer() override;
    bool PortOpen() const override { return Ouverte; }
    qint64 InBufferCount() override;
    QString Input() override;
    bool Output(const QString& texte) override;
    void ViderEntree() override;

    LogiqueRobot& robot() { return Logique; }
    BoutRobot& bout() { return Bout; }
    QList<QByteArray> lignesRecues() const { return Bout.textes(); }
    const QList<BoutRobot::LigneRecue>& lignesDatees() const { return Bout.lignes(); }

    // The robot sends text of its own (a notice, a report, anything a test needs).
    void envoyerDuRobot(const QByteArray& octets);
    // The robot restarts on its own, the line staying up: what it was about to answer is lost,
    // then "RESET", its pointer back at 0000.
    void redemarrerRobot();
    // Starts the program at an address, as "RU" there would.
    void lancer(int adresse);
    // The cable is pulled: the port is closed at once and the line says it was lost.
    void raccrocher();
    // The next openings fail, as a device that is not there.
    void definirAbsente(bool absente) { Absente = absente; }

    // What a user with a robot would see (both off by default: the tests run at full speed): the
    // line keeps the speed of the settings each opening is handed (speed, parity, data and stop
    // bits), and the robot takes this long to store each EEPROM byte.
    void suivreReglagesLigne(bool suivre) { SuivreReglages = suivre; }
    void definirTempsEcriture(std::chrono::microseconds duree) { Bout.definirTempsEcriture(duree); }
    int bauds() const { return Bout.bauds(); } // the speed the robot keeps now, 0 for none

    // The arena window's view of the robot; its watcher is called on this line's thread.
    Instantane instantane() const override;
    quint64 revision() const override { return Revision; }
    void deplacerObstacle(int i, const QRectF& rectangle) override;
    void deplacerBalise(int i, const QPointF& position) override;
    void placerRobot(const Pose& pose) override;
    void reinitialiserArene() override;
    void suspendre(bool suspendu) override;
    bool suspendu() const override { return Bout.suspendu(); }
    void definirFacteurTemps(int facteur) override;
    int facteurTemps() const override { return Bout.facteurTemps(); }
    bool unPas() override;
    bool unPasSource() override;
    void definirSource(const QList<Executeur::Instruction>& instructions,
                       const QList<int>& pointsArret) override;
    void definirAvis(std::function<void()> avis) override { Avis = std::move(avis); }

private:
    // Hands over what is due by now, moves the robot's own time on, and sleeps until the next
    // moment it has something to send or to do.
    void pomper();
    // Something outside changed the robot: the watcher told, the robot woken.
    void changer();

    LogiqueRobot Logique;
    BoutRobot Bout{Logique};
    bool Ouverte = false;
    bool Absente = false;
    bool SuivreReglages = false;
    QByteArray Entree; // arrived at the PC's end, not read yet
    QTimer Reveil;     // the next moment the robot has something to send
    std::function<void()> Avis;
    quint64 Revision = 0;
};
