#include "sim/ExecutionLigneDeCommande.h"

#include "arguments/Arguments.h"
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "compiler/ListeDiagnostics.h"
#include "sim/ExecutionAutonome.h"
#include "texte/Texte.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

bool lireCodeOctet(const QString& texte, QByteArray* octets) {
    static const QRegularExpression blancs(u"\\s+"_s);
    const QStringList mots = texte.split(blancs, Qt::SkipEmptyParts);
    if (mots.isEmpty()) return false;
    QByteArray lus;
    lus.reserve(mots.size());
    for (const QString& mot : mots) {
        if (mot.size() != 2) return false;
        if (mot.compare(u"XX"_s, Qt::CaseInsensitive) == 0) {
            lus += char(0);
            continue;
        }
        bool ok = false;
        const uint v = mot.toUInt(&ok, 16);
        if (!ok) return false;
        lus += char(v);
    }
    *octets = lus;
    return true;
}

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
        if (!ok || !(duree > 0 && duree <= 86400))
            return Arguments::refuser(
                Arguments::Executable::OrmelSim, erreurs,
                u"durée invalide : « %1 » (secondes, 86400 au plus)"_s.arg(appel.valeur(u"duree")));
    }
    const bool trace = appel.donnee(u"trace");

    QString texte, raison;
    if (!lireProgramme(fichier, &texte, &raison)) {
        Texte::ecrireLigne(erreurs, u"ormel-sim : "_s + raison);
        return SortieExecution::FichierIllisible;
    }
    QByteArray octets;
    const bool codeOctet = lireCodeOctet(texte, &octets);
    if (!codeOctet) {
        Compilateur compilateur;
        const QString code = compilateur.Compiler(texte, Texte::adresseHex(quint64(depart)));
        for (const QString& ligne : ListeDiagnostics::lignesDe(compilateur.Diagnostics))
            Texte::ecrireLigne(erreurs, ligne);
        octets.clear();
        lireCodeOctet(code, &octets); // an empty program gives no code at all
    }
    if (depart + octets.size() > LogiqueRobot::Taille_Eeprom) {
        Texte::ecrireLigne(erreurs, QStringLiteral("ormel-sim : %1 à partir de %2 %3 la fin de l'EEPROM (7FFF)")
                            .arg(Texte::nombre(octets.size(), u"octet"_s, u"octets"_s))
                            .arg(Texte::adresseHex(quint64(depart)))
                            .arg(octets.size() <= 1 ? u"dépasse"_s : u"dépassent"_s));
        return SortieExecution::FichierIllisible;
    }
    std::fflush(erreurs);

    LogiqueRobot robot;
    robot.ecrireEeprom(depart, octets);
    robot.lancer(depart);
    Texte::ecrireLigne(sortie, QStringLiteral("chargé : %1 à %2 (%3)")
                       .arg(Texte::nombre(octets.size(), u"octet"_s, u"octets"_s))
                       .arg(Texte::adresseHex(quint64(depart)))
                       .arg(codeOctet ? u"code octet"_s : u"programme compilé"_s));
    const FinExecution fin = executerAutonome(robot, qint64(std::llround(duree * 1e6)), trace,
                                              [sortie](const QString& ligne) { Texte::ecrireLigne(sortie, ligne); });
    std::fflush(sortie);
    switch (fin) {
    case FinExecution::Faute:
        return SortieExecution::Faute;
    case FinExecution::EnMarche:
        return SortieExecution::EnMarche;
    case FinExecution::Terminee:
        break;
    }
    return SortieExecution::Terminee;
}
