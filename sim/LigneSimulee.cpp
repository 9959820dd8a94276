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

bool LigneSimulee::ouvrir(const ReglagesLiaison& reglages) {
    if (Absente) {
        Erreur = u"Le port Com %1 (%2) ne peut pas être ouvert : robot simulé absent."_s.arg(reglages.numero)
                     .arg(reglages.peripherique);
        emit probleme(Erreur);
        return false;
    }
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

void LigneSimulee::raccrocher() {
    if (!Ouverte) return;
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
    if (Ouverte && !arrive.isEmpty()) {
        Entree += arrive;
        emit donneesPretes();
    }
    if (const auto echeance = Bout.prochaineEcheance()) {
        const auto reste = std::chrono::ceil<std::chrono::milliseconds>(*echeance - maintenant).count();
        Reveil.start(int(std::clamp<qint64>(reste, 0, 60000)));
    }
}
