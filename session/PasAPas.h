// The robot's one-step command: "D" carries out one instruction of the program it holds, which
// then waits for the next "D"; the robot answers with the instruction's trace line
// "PC aaaa CODE hh hh" (and "ARRET aaaa : ..." when it stopped on a fault), then "OK". A robot
// whose firmware has no step answers "OK" alone, or nothing.
#pragma once

#include <QString>
#include <QtGlobal>

class Session;
class Exclusivite;

struct PasRobot {
    enum class Issue {
        Fait,       // the robot carried out one instruction and said which
        SansTrace,  // it said "OK" without the trace line: its firmware has no step
        SansReponse, // nothing came back in time
        Refuse,     // the line was not sent (port closed, the sequence told to stop)
    };
    Issue issue = Issue::Refuse;
    int adresse = -1; // the instruction carried out
    quint8 opcode = 0;
    quint8 operande = 0;
    QString arret; // "ARRET 0123 : PILE PLEINE" when the robot stopped on a fault
    bool fait() const { return issue == Issue::Fait; }
};

namespace PasAPas {

inline const QString Ligne = QStringLiteral("D");

// One step, sent by the holder of e. The receive zone holds the answer afterwards.
PasRobot Pas(Session& s, const Exclusivite& e);
// Reads the answer to "D" out of what the robot sent (the trace line may stand among sensor
// reports and anything else the robot sends of itself).
PasRobot Lire(const QString& recu, bool ok);
// What the user is told when the robot does not step, in French.
QString Explication(const PasRobot& p);

} // namespace PasAPas
