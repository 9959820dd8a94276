/*
 * Presents a real port and the in-process robot as a single Ligne. Reading, writing and closing go
 * to Active, which is the simulated robot until ouvrir chooses by device name, while signals are
 * passed on from both lines. suivre copies the active line's error and adds up the counts of the
 * two.
 */
#include "sim/LigneAvecSimulateur.h"

#include "link/Liaison.h"
#include "sim/LigneSimulee.h"

using namespace Qt::Literals::StringLiterals;

LigneAvecSimulateur::LigneAvecSimulateur(QObject* parent)
    : Ligne(parent), Reelle(new Liaison(this)), Simulee(new LigneSimulee(this)), Active(Simulee) {
    relier(Reelle);
    relier(Simulee);
}

QString LigneAvecSimulateur::peripherique() {
    return u"robot simulé"_s;
}

void LigneAvecSimulateur::relier(Ligne* l) {
    connect(l, &Ligne::donneesPretes, this, &Ligne::donneesPretes);
    // suivre comes before the emit, so that a slot called directly finds the error and counts up
    // to date.
    connect(l, &Ligne::probleme, this, [this](const QString& m) {
        suivre();
        emit probleme(m);
    });
    connect(l, &Ligne::retablie, this, [this](const QString& m) {
        suivre();
        emit retablie(m);
    });
}

void LigneAvecSimulateur::suivre() {
    Erreur = Active->derniereErreur();
    // A loss on either line is a loss of this one: a sequence that counts them sees it.
    Pertes = Reelle->pertes() + Simulee->pertes();
    // A sum does not drop when Active changes: 300 bytes from the port and 20 from the robot give
    // 320 on either line.
    OctetsLus = Reelle->octetsLus() + Simulee->octetsLus();
}

bool LigneAvecSimulateur::ouvrir(const ReglagesLiaison& reglages) {
    // The cast gives both branches the common type Ligne*, without which the conditional does not
    // compile.
    Ligne* voulue = reglages.peripherique == peripherique() ? static_cast<Ligne*>(Simulee) : Reelle;
    if (voulue != Active) Active->fermer();
    Active = voulue;
    const bool ouvert = Active->ouvrir(reglages);
    // Needed after a failed opening too, since Erreur is then the active line's reason; Active
    // stays on the line that failed.
    suivre();
    return ouvert;
}

void LigneAvecSimulateur::fermer() {
    Active->fermer();
}

void LigneAvecSimulateur::fermerSansAttendre() {
    Active->fermerSansAttendre();
}

bool LigneAvecSimulateur::PortOpen() const {
    return Active->PortOpen();
}

qint64 LigneAvecSimulateur::InBufferCount() {
    return Active->InBufferCount();
}

QString LigneAvecSimulateur::Input() {
    const QString t = Active->Input();
    OctetsLus = Reelle->octetsLus() + Simulee->octetsLus();
    return t;
}

bool LigneAvecSimulateur::Output(const QString& texte) {
    return Active->Output(texte);
}

void LigneAvecSimulateur::ViderEntree() {
    Active->ViderEntree();
}

void LigneAvecSimulateur::definirJournal(Journal* journal) {
    Ligne::definirJournal(journal);
    Reelle->definirJournal(journal);
    Simulee->definirJournal(journal);
}
