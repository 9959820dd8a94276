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
    // Nothing is on the wire any more: a line that comes back starts afresh.
    FinReceptionPc = FinEmission = FinReponses = Libre = Instant{};
}

void BoutRobot::redemarrer(Instant t, microseconds demarrage, bool jusquALaLigne) {
    couper();
    Logique.redemarrer();
    DemarreALaLigne = jusquALaLigne;
    Demarre = jusquALaLigne ? Instant::max() : t + demarrage;
    if (!jusquALaLigne) planifier(QByteArrayLiteral("RESET\r\n"), Demarre, true);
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
    // The program stopped before a breakpoint: its time waits there until it is resumed.
    if (Logique.prendreArretSurPoint()) Suspendu = true;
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
    return pas(t, &LogiqueRobot::avancerUneInstruction);
}

bool BoutRobot::unPasSource(Instant t) {
    return pas(t, &LogiqueRobot::avancerUneInstructionSource);
}

bool BoutRobot::pas(Instant t, bool (LogiqueRobot::*avancer)()) {
    suspendre(true, t);
    if (!(Logique.*avancer)()) return false;
    // The time is suspended already: a breakpoint the step came to has nothing more to hold.
    Logique.prendreArretSurPoint();
    const QByteArray propres = Logique.prendreEmissions();
    if (!propres.isEmpty()) planifier(propres, HorlogeRobot, true);
    return true;
}

// Lines end with CR. A LF where a line would begin (the usual LF after a CR) is dropped.
void BoutRobot::recevoir(const char* octets, qsizetype n, Instant t) {
    Octets.append(octets, n);
    if (Octets.size() > Octets_Gardes) Octets.remove(0, Octets.size() - Octets_Gardes / 2);
    // The PC's bytes cross the wire one after the other, behind what is still crossing: a line
    // has reached the robot once its CR has, whatever follows it in the same write.
    const Instant debut = std::max(t, FinReceptionPc);
    FinReceptionPc = debut + duree(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = octets[i];
        if (c == '\r') {
            traiter(LigneEnCours, Bauds > 0 ? debut + duree(i + 1) : t);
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
    if (t < Demarre) {
        if (DemarreALaLigne) {
            DemarreALaLigne = false;
            Demarre = t;
            planifier(QByteArrayLiteral("RESET\r\n"), t, true);
        }
        return;
    }
    // A line that came while the robot was still storing a byte waits for the chip.
    const Instant prise = std::max(t, Libre);
    avancerRobot(prise);
    const int avant = Logique.adresseCourante();
    const QByteArray reponse = Logique.traiterLigne(ligne);
    // A byte stored in the EEPROM takes the chip's write cycle before the robot answers. A write
    // the robot did not carry out (a line that came garbled, a mute robot) left its address where
    // it was, and took no time.
    const bool ecrit = (ligne.startsWith("WD ") || ligne.startsWith("WRT H")) &&
                       Logique.adresseCourante() == ((avant + 1) & LogiqueRobot::Masque_Adresse);
    Libre = prise + (ecrit ? duration_cast<nanoseconds>(TempsEcriture) : nanoseconds(0));
    planifier(reponse, Libre);
}

void BoutRobot::envoyer(const QByteArray& octets, Instant t) {
    planifier(octets, t, true);
}

void BoutRobot::planifier(const QByteArray& reponse, Instant pret, bool propre) {
    if (reponse.isEmpty()) return;
    const Instant depart = propre ? pret : pret + milliseconds(std::max(Logique.fautes().retardMs, 0));
    // Answers leave in the order of their lines, even when the delay was shortened meanwhile,
    // and one after the other on the wire. The robot's own messages suffer no fault: they pass
    // answers held back by the delay. On a line with a speed, each line of the answer arrives
    // on its own: an echo is there before the "OK" that follows it.
    Instant quand = std::max(depart, FinEmission);
    if (!propre) quand = std::max(quand, FinReponses);
    qsizetype debut = 0;
    while (debut < reponse.size()) {
        const qsizetype fin = Bauds > 0 ? reponse.indexOf('\n', debut) : -1;
        const qsizetype n = (fin < 0 ? reponse.size() : fin + 1) - debut;
        quand += duree(n);
        const auto place = std::upper_bound(Departs.begin(), Departs.end(), quand,
                                            [](Instant q, const Depart& d) { return q < d.quand; });
        Departs.insert(place, {quand, reponse.mid(debut, n)});
        debut += n;
    }
    if (!propre) FinReponses = quand;
    if (Bauds > 0) FinEmission = quand;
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
