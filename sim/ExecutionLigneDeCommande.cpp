/*
 * Turns the --executer arguments into one run of a simulated robot and an exit status. The numbers
 * are checked first, then the file is read as byte code or compiled, the stop lines become
 * addresses, and a local LogiqueRobot is loaded, started and handed to executerAutonome. Each
 * refusal returns before that robot exists, so sortie receives text only once a program has been
 * started; messages about arguments, file and compilation go to erreurs.
 */
#include "sim/ExecutionLigneDeCommande.h"

#include "arguments/Arguments.h"
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "sim/ExecutionAutonome.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

int executerEnLigneDeCommande(const Arguments::Appel& appel, FILE* sortie, FILE* erreurs) {
    const QString fichier = appel.valeur(u"executer");
    // The robot's EEPROM ends at 7FFF: a program cannot start past it.
    const int depart = int(Texte::valHexBrut(appel.valeur(u"start")));
    if (depart > LogiqueRobot::Taille_Eeprom - 1)
        return Arguments::refuser(
            Arguments::Executable::OrmelSim, erreurs,
            u"adresse de départ invalide : « %1 » (7FFF au plus)"_s.arg(appel.valeur(u"start")));
    double duree = Duree_Execution_Defaut;
    if (appel.donnee(u"duree")) {
        bool ok = false;
        duree = appel.valeur(u"duree").toDouble(&ok);
        // The range is tested in the positive and then negated, so a NaN, which fails both
        // comparisons, is refused too. The upper bound also keeps the later count of microseconds,
        // 8.64e10 at most, well inside a qint64.
        if (!ok || !(duree > 0 && duree <= 86400))
            return Arguments::refuser(
                Arguments::Executable::OrmelSim, erreurs,
                u"durée invalide : « %1 » (secondes, 86400 au plus)"_s.arg(appel.valeur(u"duree")));
    }
    const bool trace = appel.donnee(u"trace");
    // The lines to stop at: whole numbers from 1.
    QList<int> lignesArret;
    for (const QString& v : appel.valeurs(u"arret")) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return Arguments::refuser(
                Arguments::Executable::OrmelSim, erreurs,
                u"ligne d'arrêt invalide : « %1 » (un numéro de ligne, 1 ou plus)"_s.arg(v));
        lignesArret.append(n);
    }

    QString texte, raison;
    if (!lireProgramme(fichier, &texte, &raison)) {
        Texte::ecrireLigne(erreurs, u"ormel-sim : "_s + raison);
        return SortieExecution::FichierIllisible;
    }
    // The file is the code window's text, or a program to compile.
    const TexteCode lu = lireTexteCode(texte);
    const bool codeOctet = lu.estCode;
    QByteArray octets = lu.octets;
    // Stays empty for byte code; the steps below test it to know whether source lines exist.
    std::optional<ProgrammeCompile> programme;
    if (!codeOctet) {
        // The compiler gets the address at which the bytes are written and started below. Its
        // diagnostics are printed but do not end the command: the bytes it gave go on to the size
        // check.
        programme = Compilateur().Compiler(texte, Texte::adresseHex(quint64(depart)));
        ecrireDiagnostics(erreurs, *programme);
        octets = programme->octets;
    }
    // A breakpoint is a line of the program: code without its lines has none.
    QList<int> adressesArret;
    if (!lignesArret.isEmpty() && !programme)
        return Arguments::refuser(
            Arguments::Executable::OrmelSim, erreurs,
            u"--arret demande un programme du robot : « %1 » est du code octet, sans lignes"_s.arg(
                NomsDeFichiers::affichable(fichier)));
    for (const int n : lignesArret) {
        const int ligne = programme->ligneAvecCode(n);
        if (ligne == 0)
            return Arguments::refuser(
                Arguments::Executable::OrmelSim, erreurs,
                u"--arret %1 : aucune instruction à cette ligne ni après elle"_s.arg(n));
        if (ligne != n) {
            const QString avis = u"la ligne %1 ne donne pas d'instruction ; l'arrêt est avant la ligne %2"_s;
            Texte::ecrireLigne(erreurs, u"ormel-sim : "_s + avis.arg(n).arg(ligne));
        }
        adressesArret.append(programme->adresseDeLigne(ligne));
    }
    // Two bytes at 7FFE just fit, three do not. ecrireEeprom masks each address, so a longer
    // program would wrap round onto the start of the EEPROM.
    if (depart + octets.size() > LogiqueRobot::Taille_Eeprom) {
        Texte::ecrireLigne(erreurs, QStringLiteral("ormel-sim : %1 à partir de %2 %3 la fin de l'EEPROM (7FFF)")
                            .arg(Texte::nombre(octets.size(), u"octet"_s, u"octets"_s))
                            .arg(Texte::adresseHex(quint64(depart)))
                            .arg(octets.size() <= 1 ? u"dépasse"_s : u"dépassent"_s));
        return SortieExecution::FichierIllisible;
    }
    // Diagnostics come out before the run's text when both streams lead to the same place.
    std::fflush(erreurs);

    LogiqueRobot robot;
    robot.ecrireEeprom(depart, octets);
    if (programme) robot.definirInstructions(Executeur::instructionsDe(*programme));
    robot.definirPointsArret(adressesArret);
    // Must follow ecrireEeprom: lancer reloads the data pointer from EEPROM bytes 4 and 5, which a
    // program loaded at 0000 can cover.
    robot.lancer(depart);
    Texte::ecrireLigne(sortie, QStringLiteral("chargé : %1 à %2 (%3)")
                       .arg(Texte::nombre(octets.size(), u"octet"_s, u"octets"_s))
                       .arg(Texte::adresseHex(quint64(depart)))
                       .arg(codeOctet ? u"code octet"_s : u"programme compilé"_s));
    // The last argument points into programme, which outlives the call.
    const FinExecution fin = executerAutonome(
        robot, qint64(std::llround(duree * 1e6)), trace,
        [sortie](const QString& ligne) { Texte::ecrireLigne(sortie, ligne); },
        // The end state as it always read, unless lines were asked for.
        programme && (trace || !lignesArret.isEmpty()) ? &*programme : nullptr);
    std::fflush(sortie);
    // With no default case, a FinExecution value added without its own case would leave the switch
    // and return Terminee, which is 0.
    switch (fin) {
    case FinExecution::Faute:
        return SortieExecution::Faute;
    case FinExecution::EnMarche:
        return SortieExecution::EnMarche;
    case FinExecution::PointArret:
        return SortieExecution::PointArret;
    case FinExecution::Terminee:
        break;
    }
    return SortieExecution::Terminee;
}
