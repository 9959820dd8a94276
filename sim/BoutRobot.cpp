#include "sim/BoutRobot.h"

#include <algorithm>

using namespace std::chrono;

BoutRobot::BoutRobot(LogiqueRobot& logique) : Logique(logique) {}

void BoutRobot::definirVitesse(int bauds, double bitsParCaractere) {
    Bauds = std::max(bauds, 0);
    BitsParCaractere = bitsParCaractere > 0 ? bitsParCaractere : 10;
}

nanoseconds BoutRobot::duree(qsizetype n) const {
    if (Bauds <= 0 || n <= 0) return nanoseconds(0);
    return nanoseconds(qint64(double(n) * BitsParCaractere * 1e9 / double(Bauds) + 0.5));
}

QList<QByteArray> BoutRobot::textes() const {
    QList<QByteArray> l;
    l.reserve(Lignes.size());
    for (const LigneRecue& r : Lignes)
        l.append(r.texte);
    return l;
}

void BoutRobot::effacerHistorique() {
    Lignes.clear();
    Octets.clear();
}

void BoutRobot::couper() {
    Departs.clear();
    LigneEnCours.clear();
}

void BoutRobot::avancerRobot(Instant t) {
    if (!HorlogeRobotPartie) {
        HorlogeRobotPartie = true;
        HorlogeRobot = t;
    }
    if (t > HorlogeRobot) {
        // Suspended, the robot still looks at its sensors: an edit of the world is reported.
        const qint64 ecoule = duration_cast<microseconds>(t - HorlogeRobot).count();
        if (Suspendu)
            Logique.observer();
        else
            Logique.avancer(ecoule * Facteur);
        HorlogeRobot = t;
    }
    const QByteArray propres = Logique.prendreEmissions();
    if (!propres.isEmpty()) planifier(propres, HorlogeRobot, true);
}

void BoutRobot::definirFacteurTemps(int facteur, Instant t) {
    avancerRobot(t); // the time gone by runs at the old pace
    Facteur = std::clamp(facteur, 1, Facteur_Maximal);
}

void BoutRobot::suspendre(bool suspendu, Instant t) {
    avancerRobot(t);
    Suspendu = suspendu;
}

bool BoutRobot::unPas(Instant t) {
    suspendre(true, t);
    if (!Logique.avancerUneInstruction()) return false;
    const QByteArray propres = Logique.prendreEmissions();
    if (!propres.isEmpty()) planifier(propres, HorlogeRobot, true);
    return true;
}

// Lines end with CR. A LF where a line would begin (the usual LF after a CR) is dropped.
void BoutRobot::recevoir(const char* octets, qsizetype n, Instant t) {
    Octets.append(octets, n);
    if (Octets.size() > Octets_Gardes) Octets.remove(0, Octets.size() - Octets_Gardes / 2);
    // The PC's bytes cross the wire one after the other: the chunk has reached the robot once its
    // last character has.
    FinReceptionPc = std::max(t, FinReceptionPc) + duree(n);
    const Instant arrivee = Bauds > 0 ? FinReceptionPc : t;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = octets[i];
        if (c == '\r') {
            traiter(LigneEnCours, arrivee);
            LigneEnCours.clear();
        } else if (c == '\n' && LigneEnCours.isEmpty()) {
            continue;
        } else if (LigneEnCours.size() < Longueur_Ligne_Max) {
            LigneEnCours.append(c);
        }
    }
}

void BoutRobot::traiter(const QByteArray& ligne, Instant t) {
    Lignes.append({ligne, t});
    if (Lignes.size() > Lignes_Gardees) Lignes.remove(0, Lignes.size() - Lignes_Gardees / 2);
    avancerRobot(t);
    const QByteArray reponse = Logique.traiterLigne(ligne);
    // A byte stored in the EEPROM takes the chip's write cycle before the robot answers.
    const bool ecrit = ligne.startsWith("WD ") || ligne.startsWith("WRT H");
    planifier(reponse, t + (ecrit ? duration_cast<nanoseconds>(TempsEcriture) : nanoseconds(0)));
}

void BoutRobot::envoyer(const QByteArray& octets, Instant t) {
    planifier(octets, t, true);
}

void BoutRobot::planifier(const QByteArray& reponse, Instant pret, bool propre) {
    if (reponse.isEmpty()) return;
    const Instant depart = propre ? pret : pret + milliseconds(std::max(Logique.fautes().retardMs, 0));
    // Answers leave in the order of their lines, even when the delay was shortened meanwhile,
    // and one after the other on the wire. The robot's own messages suffer no fault: they pass
    // answers held back by the delay.
    Instant quand = std::max(depart, FinEmission) + duree(reponse.size());
    if (!propre) {
        quand = std::max(quand, FinReponses);
        FinReponses = quand;
    }
    FinEmission = Bauds > 0 ? quand : FinEmission;
    const auto place = std::upper_bound(Departs.begin(), Departs.end(), quand,
                                        [](Instant q, const Depart& d) { return q < d.quand; });
    Departs.insert(place, {quand, reponse});
}

QByteArray BoutRobot::aEmettre(Instant t) {
    avancerRobot(t);
    QByteArray sortie;
    while (!Departs.empty() && Departs.front().quand <= t) {
        sortie += Departs.front().octets;
        Departs.pop_front();
    }
    return sortie;
}

std::optional<BoutRobot::Instant> BoutRobot::prochaineEcheance() const {
    std::optional<Instant> e;
    if (!Departs.empty()) e = Departs.front().quand;
    const qint64 propre = Logique.prochaineEcheance();
    // Suspended, only what is due at once (a report after an edit of the world) is.
    if (propre == 0 || (propre > 0 && !Suspendu)) {
        // The robot catches up its own time in one call: waking it every few milliseconds is
        // enough, and keeps a moving robot from waking its thread a thousand times a second.
        // What is due at once (a report after an edit of the world) still goes at once.
        const qint64 attente =
            propre == 0 ? 0 : std::max<qint64>((propre + Facteur - 1) / Facteur, Pas_Propre_us);
        const Instant r = (HorlogeRobotPartie ? HorlogeRobot : Horloge::now()) + microseconds(attente);
        if (!e || r < *e) e = r;
    }
    return e;
}
