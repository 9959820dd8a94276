#include "sim/LigneSimulee.h"

#include "texte/Texte.h"

#include <algorithm>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

LigneSimulee::LigneSimulee(QObject* parent) : Ligne(parent) {
    Reveil.setSingleShot(true);
    Reveil.setTimerType(Qt::PreciseTimer);
    connect(&Reveil, &QTimer::timeout, this, &LigneSimulee::pomper);
    // A robot announces itself when it starts, as the one on a pseudo-terminal does.
    Bout.envoyer(QByteArrayLiteral("RESET\r\n"), BoutRobot::Horloge::now());
}

LigneSimulee::~LigneSimulee() {
    Avis = nullptr;
}

bool LigneSimulee::ouvrir(const ReglagesLiaison& reglages) {
    if (Absente) {
        Erreur = u"Le port Com %1 (%2) ne peut pas être ouvert : robot simulé absent."_s.arg(reglages.numero)
                     .arg(reglages.peripherique);
        emit probleme(Erreur);
        return false;
    }
    // The robot's end of the line runs at the speed the PC's end was set to.
    if (SuivreReglages) Bout.definirVitesse(reglages.vitesse(), reglages.bitsParCaractere());
    Ouverte = true;
    Erreur.clear();
    if (Logique.fautes().redemarrageOuverture)
        Bout.redemarrer(BoutRobot::Horloge::now(),
                        std::chrono::milliseconds(std::max(Logique.fautes().demarrageMs, 0)),
                        Logique.fautes().demarrageLigne);
    pomper();
    return true;
}

void LigneSimulee::fermer() {
    Ouverte = false;
    Entree.clear();
}

qint64 LigneSimulee::InBufferCount() {
    return Ouverte ? Entree.size() : 0;
}

QString LigneSimulee::Input() {
    if (!Ouverte) return {};
    // Anything beyond Taille_Lecture_Max stays in Entree for another call, with no new signal for
    // it.
    const QByteArray b = Entree.left(Taille_Lecture_Max);
    Entree.remove(0, b.size());
    OctetsLus += b.size();
    const QString t = Texte::depuisOctets(b);
    if (LeJournal && !t.isEmpty()) LeJournal->recu(t);
    return t;
}

bool LigneSimulee::Output(const QString& texte) {
    if (LeJournal) LeJournal->envoye(Ouverte ? texte : u"(port fermé, rien d'envoyé) "_s + texte);
    if (!Ouverte) return false;
    const QByteArray b = Texte::versOctets(texte);
    Bout.recevoir(b.constData(), b.size(), BoutRobot::Horloge::now());
    // The answers come back through the event loop, as bytes from a port do.
    if (!Reveil.isActive() || Reveil.remainingTime() > 0) Reveil.start(0);
    return true;
}

void LigneSimulee::ViderEntree() {
    // Pulls in bytes already due so that they are discarded too; those due later still arrive.
    pomper();
    Entree.clear();
}

void LigneSimulee::envoyerDuRobot(const QByteArray& octets) {
    Bout.envoyer(octets, BoutRobot::Horloge::now());
    Reveil.start(0);
}

void LigneSimulee::redemarrerRobot() {
    // A robot that restarts forgets what it was about to answer, and a line half received.
    Bout.redemarrer(BoutRobot::Horloge::now());
    Reveil.start(0);
}

void LigneSimulee::lancer(int adresse) {
    Logique.lancer(adresse);
    changer();
}

void LigneSimulee::raccrocher() {
    if (!Ouverte) return;
    // The state is settled before probleme is emitted, so a directly connected slot already sees a
    // closed port.
    Ouverte = false;
    Entree.clear();
    Bout.couper();
    ++Pertes;
    Erreur = u"Liaison perdue avec le robot simulé."_s;
    emit probleme(Erreur);
}

void LigneSimulee::pomper() {
    const auto maintenant = BoutRobot::Horloge::now();
    const QByteArray arrive = Bout.aEmettre(maintenant);
    // Whatever woke the robot (a line, its own time) may have changed it.
    ++Revision;
    if (Avis) Avis();
    if (Ouverte && !arrive.isEmpty()) {
        Entree += arrive;
        emit donneesPretes();
    }
    if (const auto echeance = Bout.prochaineEcheance()) {
        // What was due by now has left: only the robot's own time can be due already, and it is
        // caught up a millisecond later rather than in a spin.
        const auto reste = std::chrono::ceil<std::chrono::milliseconds>(*echeance - maintenant).count();
        Reveil.start(int(std::clamp<qint64>(reste, 1, 60000)));
    } else
        Reveil.stop();
}

void LigneSimulee::changer() {
    pomper();
}

LigneSimulee::Instantane LigneSimulee::instantane() const {
    return prendre(Logique, Bout, Revision);
}

void LigneSimulee::deplacerObstacle(int i, const QRectF& rectangle) {
    Logique.monde().deplacerObstacle(i, rectangle);
    changer();
}

void LigneSimulee::deplacerBalise(int i, const QPointF& position) {
    Logique.monde().deplacerBalise(i, position);
    changer();
}

void LigneSimulee::placerRobot(const Pose& pose) {
    Logique.monde().placerRobot(pose);
    changer();
}

void LigneSimulee::reinitialiserArene() {
    Logique.arreter();
    Logique.monde().reinitialiser();
    changer();
}

void LigneSimulee::suspendre(bool suspendu) {
    Bout.suspendre(suspendu, BoutRobot::Horloge::now());
    changer();
}

void LigneSimulee::definirFacteurTemps(int facteur) {
    Bout.definirFacteurTemps(facteur, BoutRobot::Horloge::now());
    changer();
}

bool LigneSimulee::unPas() {
    const bool fait = Bout.unPas(BoutRobot::Horloge::now());
    changer();
    return fait;
}

bool LigneSimulee::unPasSource() {
    const bool fait = Bout.unPasSource(BoutRobot::Horloge::now());
    changer();
    return fait;
}

void LigneSimulee::definirSource(const QList<Executeur::Instruction>& instructions,
                                 const QList<int>& pointsArret) {
    Logique.definirInstructions(instructions);
    Logique.definirPointsArret(pointsArret);
    changer();
}
