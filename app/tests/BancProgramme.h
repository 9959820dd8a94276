// The whole program started from its options, with its settings and store in a temporary folder
// and its boxes closed as they appear: the built-in simulated robot's tests stand on it as they
// are, every window test with a robot on a pseudo-terminal through Banc.
#pragma once

#include "app/Demarrage.h"
#include "session/Session.h"
#include "session/tests/Quand.h"

#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

class frm_Analyse_Bas_Niveau;
class frm_ICMD;

class BancProgramme {
public:
    BancProgramme();
    virtual ~BancProgramme();

    // Runs the entry procedure with the options. False, with the message, when the built-in
    // simulated robot asked for could not start.
    virtual bool demarrer();
    void arreter();

    frm_Analyse_Bas_Niveau* F() const;
    frm_ICMD* ICMD() const; // the Instant Commander, created hidden when needed
    Session& session() const;
    QString cheminMagasin() const;

    // Waits in real time while events keep flowing (for sequences the program paces itself).
    static void patienter(int ms);

    // Modal boxes are closed as soon as they appear; their texts are kept here.
    QStringList boites;
    // The button clicked in a box that has it; otherwise a box is closed as by Escape (a question
    // then gets its "No").
    QMessageBox::StandardButton reponse = QMessageBox::NoButton;

    QTemporaryDir dossier;
    QString erreur;
    // The program's options: the store in the temporary folder.
    Demarrage::Options options;
    Demarrage::Programme* programme = nullptr;

private:
    QTimer fermeBoites;
    bool demarre = false;
};

// To call once per test program, before any settings are read: settings go to a private folder.
void preparerEssais();
