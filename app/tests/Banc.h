// A whole program started against the simulated robot, with its settings and store in a
// temporary folder: what every window test stands on.
#pragma once

#include "app/Demarrage.h"
#include "session/Session.h"
#include "session/tests/Quand.h"
#include "sim/RobotSimule.h"

#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

class frm_Analyse_Bas_Niveau;
class frm_ICMD;

class Banc {
public:
    Banc();
    ~Banc();

    // Starts the robot, points the four port numbers at it (those options does not name
    // already), runs the entry procedure. False when the robot could not start (the test then
    // fails with the message).
    bool demarrer();
    void arreter();

    frm_Analyse_Bas_Niveau* F() const;
    frm_ICMD* ICMD() const; // the Instant Commander, created hidden when needed
    Session& session() const;
    QString cheminMagasin() const;

    // Waits until the robot has received n lines (or the time runs out).
    bool attendreLignes(int n, int ms = 5000);
    // Waits in real time while events keep flowing (for sequences the program paces itself).
    static void patienter(int ms);

    // Modal boxes are closed as soon as they appear; their texts are kept here.
    QStringList boites;
    // The button clicked in a box that has it; otherwise a box is closed as by Escape (a question
    // then gets its "No").
    QMessageBox::StandardButton reponse = QMessageBox::NoButton;

    RobotSimule robot;
    QTemporaryDir dossier;
    QString erreur;
    // The program's options: the store in the temporary folder, the robot behind every port.
    Demarrage::Options options;
    Demarrage::Programme* programme = nullptr;

private:
    QTimer fermeBoites;
    bool demarre = false;
};

// To call once per test program, before any settings are read: settings go to a private folder.
void preparerEssais();
