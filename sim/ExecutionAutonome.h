// The simulated robot run on its own, with no line: its program for a time of the robot's own,
// a trace of what it did, and its state at the end. For `ormel-sim --executer` and the tests.
#pragma once

#include "sim/LogiqueRobot.h"

#include <QString>
#include <QStringList>

#include <functional>

// PointArret: the program came to one of its breakpoints (LogiqueRobot::definirPointsArret).
enum class FinExecution { Terminee, Faute, EnMarche, PointArret };

// Runs the robot as it stands (its program started by the caller) for duree microseconds of its
// time, or until its program stops or comes to a breakpoint. With trace, the column titles, then
// each instruction, each line the robot sends and each branch it takes, as they happen; the end
// state follows. With source, the program the robot was loaded with: the trace and the end
// state name the line of each instruction it describes.
FinExecution executerAutonome(LogiqueRobot& robot, qint64 duree, bool trace,
                              const std::function<void(const QString&)>& ecrire,
                              const ProgrammeCompile* source = nullptr);

// "   0.012  0104  0B 01  IF CD           18   826.4   750.0     0.0": time in seconds, address,
// the two bytes, the instruction as the table names it, the sensor byte, x and y in mm, the
// heading in degrees; with source, then "  ligne 4 : IF CD GOTO FIN". A line the robot sends:
// "   0.012  << CAPTEUR = $18".
QString ligneTrace(const EvenementTrace& e, const ProgrammeCompile* source = nullptr);
QString titresTrace(const ProgrammeCompile* source = nullptr);
QStringList etatFinal(const LogiqueRobot& robot, const ProgrammeCompile* source = nullptr);
// "ligne 4 : IF CD GOTO FIN" for an address the program describes, empty otherwise.
QString ligneSource(const ProgrammeCompile* source, int adresse);
