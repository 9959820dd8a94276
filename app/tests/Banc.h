// A whole program started against the simulated robot on a pseudo-terminal, with its settings and
// store in a temporary folder: what every window test stands on.
#pragma once

#include "BancProgramme.h"
#include "sim/RobotSimule.h"

class Banc : public BancProgramme {
public:
    ~Banc() override;

    // Starts the robot, points the four port numbers at it (those options does not name
    // already), runs the entry procedure. False when the robot could not start (the test then
    // fails with the message).
    bool demarrer() override;

    // Waits until the robot has received n lines (or the time runs out).
    bool attendreLignes(int n, int ms = 5000);

    RobotSimule robot;
};
