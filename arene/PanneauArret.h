// What the robot holds while it is stopped (a breakpoint, the pause, a step, the program's end):
// its program counter and statement, the return addresses of GOSUB, the speeds, the motors, the
// sensors, what it waits for, the option bytes. A value that changed since the robot last
// stopped stands out. While the robot runs the panel is hidden, the listing taking its room.
#pragma once

#include "compiler/ProgrammeCompile.h"
#include "sim/RobotArene.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QString>

#include <array>
#include <optional>

class PanneauArret : public QGroupBox {
    Q_OBJECT
public:
    explicit PanneauArret(QWidget* parent = nullptr);

    // The robot as a snapshot shows it; source, the program it runs when it runs that program.
    void montrer(const RobotArene::Instantane& i, const std::optional<ProgrammeCompile>& source);

    // The rows, in order, for the tests and the help.
    enum Rang { Compteur, Retours, Vitesses, Moteurs, Capteurs, Attente, Options, Nombre_Rangs };
    QString valeur(Rang r) const { return Valeurs[size_t(r)]->text(); }
    bool ressort(Rang r) const { return Ressort[size_t(r)]; }
    bool arrete() const { return Arrete; }

    static inline const QColor Fond_Change{255, 235, 150};

    // Whether the robot stands still in a snapshot: held, ended, or stopped after it ran.
    static bool estArrete(const RobotArene::Instantane& i);
    // The texts of the rows for a snapshot.
    static std::array<QString, Nombre_Rangs> textes(const RobotArene::Instantane& i,
                                                    const std::optional<ProgrammeCompile>& source);

private:
    std::array<QLabel*, Nombre_Rangs> Valeurs{};
    std::array<QString, Nombre_Rangs> Precedents; // at the stop before the one shown
    std::array<QString, Nombre_Rangs> Actuels;    // at the stop shown
    std::array<bool, Nombre_Rangs> Ressort{};
    bool Arrete = false;
    bool Vu = false;          // a stop was shown already
    qint64 Instructions = -1; // at the stop shown: a step while stopped is a new stop
};
