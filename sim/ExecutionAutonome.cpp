/*
 * Drives a robot through simulated time until its program stops, reaches a breakpoint or uses up
 * the duration given, and writes its text line by line through a callback. executerAutonome
 * installs ligneTrace as the robot's observer when a trace is wanted, advances the robot in small
 * steps, then writes the lines of etatFinal and returns how the run ended. The program must
 * already be running, or the loop is skipped and only the final state is written. The source
 * program is optional: with a null pointer the texts show addresses alone.
 */
#include "sim/ExecutionAutonome.h"

#include "texte/Texte.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed width keeps the trace columns aligned: 1234567 gives 1.235 padded to eight characters.
QString secondes(qint64 microsecondes) {
    return QString::asprintf("%8.3f", double(microsecondes) / 1e6);
}

// Degrees from -180 to 180, with no "-0.0" for a heading a hair below zero.
double degres(double cap) {
    // The remainder brings any number of turns back into range: a heading of 270 degrees becomes
    // -90.
    const double d = std::remainder(cap * 180 / std::numbers::pi, 360.0);
    return std::abs(d) < 0.05 ? 0.0 : d;
}

QString position(const Pose& p) {
    return QString::asprintf("%7.1f %7.1f %7.1f", p.x, p.y, degres(p.cap));
}

QString sens(int s) {
    return s > 0 ? u"avant"_s : s < 0 ? u"arrière"_s : u"arrêt"_s;
}

} // namespace

// An empty result means that there is no source or that no line covers the address; callers test
// for it to choose their wording.
QString ligneSource(const ProgrammeCompile* source, int adresse) {
    if (!source) return {};
    const int ligne = source->ligneDe(adresse);
    if (ligne == 0) return {};
    return u"ligne %1 : "_s.arg(ligne) + Texte::visible(source->texteLigne(ligne));
}

QString titresTrace(const ProgrammeCompile* source) {
    // The spacing is matched by hand to the fields ligneTrace writes, so the two must change
    // together.
    return u"   temps  adr   code   instruction     capt   x (mm)  y (mm) cap (°)"_s +
           (source ? u"  source"_s : QString());
}

QString ligneTrace(const EvenementTrace& e, const ProgrammeCompile* source) {
    // Emissions and branches return at once with a shorter layout; only instructions go on to the
    // full columns.
    switch (e.genre) {
    case EvenementTrace::Genre::Emission:
        return secondes(e.temps) + u"  << "_s + Texte::visible(Texte::depuisOctets(e.texte));
    case EvenementTrace::Genre::Branche:
        return secondes(e.temps) + u"  branche "_s + Texte::depuisOctets(e.texte) +
               (e.appel ? u" : GOSUB "_s : u" : GOTO "_s) + Texte::adresseHex(quint64(e.cible));
    case EvenementTrace::Genre::Instruction:
        break;
    }
    // The step carries the high byte in force when it ran, so a jump's target is written correctly
    // even if the robot's own value has changed since.
    const Executeur::Pas& p = e.pas;
    const QString sourceDe = ligneSource(source, p.adresse);
    return secondes(e.temps) + u"  "_s + Texte::adresseHex(quint64(p.adresse)) + u"  "_s +
           Texte::octetHex(p.opcode) + u' ' + Texte::octetHex(p.operande) + u"  "_s +
           Executeur::texte(p.opcode, p.operande, p.haut).leftJustified(14) + u"  "_s +
           Texte::octetHex(quint64(e.capteurs)) + u"  "_s + position(e.pose) +
           (sourceDe.isEmpty() ? QString() : u"  "_s + sourceDe);
}

QStringList etatFinal(const LogiqueRobot& robot, const ProgrammeCompile* source) {
    QStringList lignes;
    const Executeur& x = robot.executeur();
    // "0104 (ligne 4 : MR 1)" where the program describes the address.
    const auto adresse = [source](int a) {
        const QString l = ligneSource(source, a);
        return Texte::adresseHex(quint64(a)) + (l.isEmpty() ? QString() : u" ("_s + l + u')');
    };
    switch (robot.etatProgramme()) {
    case LogiqueRobot::EtatProgramme::Termine:
        lignes << u"état : terminé sur END à "_s + adresse(x.compteur());
        break;
    case LogiqueRobot::EtatProgramme::EnFaute:
        lignes << u"état : arrêté sur une faute : "_s + Texte::depuisOctets(robot.messageFaute());
        break;
    case LogiqueRobot::EtatProgramme::EnMarche:
    case LogiqueRobot::EtatProgramme::EnPause:
        // A breakpoint is told apart from plain running here, since both can come under these
        // states. In either case the counter is on an instruction that has not run yet.
        if (robot.pointAtteint() >= 0)
            lignes << u"état : arrêté au point d'arrêt, avant l'instruction à "_s + adresse(x.compteur());
        else
            lignes << u"état : toujours en marche, prochaine instruction à "_s + adresse(x.compteur());
        break;
    case LogiqueRobot::EtatProgramme::Arrete:
        lignes << u"état : arrêté"_s;
        break;
    }
    const Pose& p = robot.monde().pose();
    lignes << QString::asprintf("temps : %.3f s ; instructions : %lld", double(robot.temps()) / 1e6,
                                robot.instructionsExecutees())
           << QString::asprintf("position : x %.1f mm, y %.1f mm, cap %.1f°", p.x, p.y, degres(p.cap))
           << u"capteurs : "_s + Texte::octetHex(quint64(robot.capteurs())) + u" ; moteurs : "_s +
                  (robot.moteursEnMarche()
                       ? u"en marche, gauche "_s + sens(robot.sens(1)) + u", droite "_s + sens(robot.sens(2))
                       : u"arrêtés"_s) +
                  QStringLiteral(" ; V1 %1, V2 %2").arg(robot.vitesse(1)).arg(robot.vitesse(2))
           << QStringLiteral("appels en attente : %1 ; tirs : %2 ; pointeur de données : ")
                      .arg(x.profondeur())
                      .arg(robot.tirs()) +
                  Texte::adresseHex(quint64(robot.pointeurDonnees()));
    // Return addresses are listed, oldest call first, only when a source can describe them;
    // otherwise the count above stands alone.
    if (source && x.profondeur() > 0) {
        QStringList retours;
        for (const int a : x.pile())
            retours << adresse(a);
        lignes << u"retours en attente : "_s + retours.join(u", "_s);
    }
    return lignes;
}

FinExecution executerAutonome(LogiqueRobot& robot, qint64 duree, bool trace,
                              const std::function<void(const QString&)>& ecrire,
                              const ProgrammeCompile* source) {
    if (trace) {
        ecrire(titresTrace(source));
        // The observer holds a reference to the caller's callback, so it must not outlive this
        // call; it is removed after the loop.
        robot.definirObservateur(
            [&ecrire, source](const EvenementTrace& e) { ecrire(ligneTrace(e, source)); });
    }
    // Step by step of the world, so the run ends within a step of the program's end.
    const qint64 fin = robot.temps() + std::max<qint64>(duree, 0);
    bool point = false;
    while (robot.temps() < fin && robot.etatProgramme() == LogiqueRobot::EtatProgramme::EnMarche) {
        // The last step is cut to the time left: with 300 microseconds to go and a longer world
        // step, the robot is asked for 300.
        robot.avancer(std::min(LogiqueRobot::Pas_Monde, fin - robot.temps()));
        // Emissions are taken and dropped, as nothing is sent from here; a trace shows them
        // through the observer's events.
        robot.prendreEmissions();
        if (robot.prendreArretSurPoint()) {
            point = true;
            break;
        }
    }
    // This also removes an observer the caller had set before, even when no trace was asked for.
    robot.definirObservateur({});
    if (point) {
        const QString l = ligneSource(source, robot.compteurProgramme());
        // The source text begins with "ligne", so it follows "la"; without it the address is
        // written instead.
        ecrire(u"arrêt avant "_s +
               (l.isEmpty() ? u"l'instruction à "_s + Texte::adresseHex(quint64(robot.compteurProgramme()))
                            : u"la "_s + l));
    }
    for (const QString& ligne : etatFinal(robot, source))
        ecrire(ligne);
    // The breakpoint is tested first, because the robot's state alone would report the run as
    // still going or paused.
    if (point) return FinExecution::PointArret;
    switch (robot.etatProgramme()) {
    case LogiqueRobot::EtatProgramme::EnFaute:
        return FinExecution::Faute;
    // Still running after the loop means that the duration ran out. The default below covers a
    // stopped program as well as one that reached END.
    case LogiqueRobot::EtatProgramme::EnMarche:
    case LogiqueRobot::EtatProgramme::EnPause:
        return FinExecution::EnMarche;
    default:
        return FinExecution::Terminee;
    }
}
