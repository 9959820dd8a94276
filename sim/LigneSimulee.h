// The simulated robot in the program's own process, as a line the session talks through: no
// pseudo-terminal, no thread. The protocol, the load and the options run against the robot's
// logic directly, which is what their tests do.
#pragma once

#include "link/Ligne.h"
#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"

#include <QTimer>

class LigneSimulee : public Ligne {
    Q_OBJECT
public:
    explicit LigneSimulee(QObject* parent = nullptr);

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
    // The cable is pulled: the port is closed at once and the line says it was lost.
    void raccrocher();
    // The next openings fail, as a device that is not there.
    void definirAbsente(bool absente) { Absente = absente; }

private:
    void pomper();

    LogiqueRobot Logique;
    BoutRobot Bout{Logique};
    bool Ouverte = false;
    bool Absente = false;
    QByteArray Entree; // arrived at the PC's end, not read yet
    QTimer Reveil;     // the next moment the robot has something to send
};
