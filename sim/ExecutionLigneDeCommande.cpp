#include "sim/ExecutionLigneDeCommande.h"

#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "sim/ExecutionAutonome.h"
#include "texte/Texte.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {


QString usage() {
    return u"usage : ormel-sim --executer FICHIER [--start HHHH] [--duree S] [--trace]\n"
           u"  Le robot simulé exécute FICHIER dans son arène, sans ligne ni fenêtre, pendant S\n"
           u"  secondes de son temps (10 par défaut), puis écrit son état final.\n"
           u"  FICHIER est un programme du robot (compilé comme « ormel --compile »), ou le texte\n"
           u"  de la fenêtre de code : des paires hexadécimales ou XX séparées par des blancs.\n"
           u"  --start HHHH  adresse de chargement et de départ, 1 à 4 chiffres (0100 par défaut)\n"
           u"  --duree S     secondes de temps du robot, jusqu'à 86400\n"
           u"  --trace       chaque instruction (temps, adresse, code, instruction, octet des\n"
           u"                capteurs, x, y, cap) et chaque ligne que le robot envoie\n"
           u"  Sortie : 0 terminé sur END, 1 fichier illisible ou trop long, 2 arguments\n"
           u"  invalides, 3 arrêté sur une faute, 4 toujours en marche à la fin du temps."_s;
}

int refuser(FILE* erreurs, const QString& message) {
    Texte::ecrireLigne(erreurs, u"ormel-sim : "_s + message);
    Texte::ecrireLigne(erreurs, usage());
    return SortieExecution::ArgumentsInvalides;
}

} // namespace

int executerEnLigneDeCommande(const QStringList& arguments, FILE* sortie, FILE* erreurs) {
    QString fichier;
    int depart = 0x0100;
    double duree = Duree_Execution_Defaut;
    bool trace = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--executer" || a == u"--start" || a == u"--duree") {
            if (i + 1 >= arguments.size()) return refuser(erreurs, a + u" attend une valeur"_s);
            const QString& valeur = arguments[++i];
            if (a == u"--start") {
                static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,4}$"_s);
                bool ok = hex.match(valeur).hasMatch();
                depart = int(valeur.toUInt(nullptr, 16));
                if (!ok || depart > 0x7FFF)
                    return refuser(erreurs, u"adresse de départ invalide : « "_s + valeur +
                                                u" » (1 à 4 chiffres hexadécimaux, 7FFF au plus)"_s);
            } else if (a == u"--duree") {
                bool ok = false;
                duree = valeur.toDouble(&ok);
                if (!ok || !(duree > 0 && duree <= 86400))
                    return refuser(erreurs,
                                   u"durée invalide : « "_s + valeur + u" » (secondes, 86400 au plus)"_s);
            } else if (!fichier.isEmpty()) {
                return refuser(erreurs, u"un seul fichier à la fois"_s);
            } else {
                fichier = valeur;
            }
        } else if (a == u"--trace") {
            trace = true;
        } else if (a == u"--help" || a == u"-h") {
            Texte::ecrireLigne(sortie, usage());
            return SortieExecution::Terminee;
        } else {
            return refuser(erreurs, u"argument inconnu : « "_s + a + u" »"_s);
        }
    }
    if (fichier.isEmpty()) return refuser(erreurs, u"aucun fichier à exécuter"_s);

    QString texte, raison;
    if (!lireProgramme(fichier, &texte, &raison)) {
        Texte::ecrireLigne(erreurs, u"ormel-sim : "_s + raison);
        return SortieExecution::FichierIllisible;
    }
    // The file is the code window's text, or a program to compile.
    const TexteCode lu = lireTexteCode(texte);
    const bool codeOctet = lu.estCode;
    QByteArray octets = lu.octets;
    if (!codeOctet) {
        const ProgrammeCompile programme = Compilateur().Compiler(texte, Texte::adresseHex(quint64(depart)));
        ecrireDiagnostics(erreurs, programme);
        octets = programme.octets;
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
