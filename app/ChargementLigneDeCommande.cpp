#include "app/ChargementLigneDeCommande.h"

#include "app/Interruption.h"
#include "app/Variable.h"
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "compiler/chargeur/Chargement.h"
#include "link/Liaison.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "texte/Console.h"
#include "texte/Texte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Progress is shown as it happens.
void ecrire(const QString& ligne) {
    Texte::ecrireLigne(stderr, ligne);
    std::fflush(stderr);
}

QString usage() {
    return u"usage : ormel --load FICHIER --port PERIPHERIQUE [--start HHHH] [--rapide] [--verify]\n"
           u"  Compile FICHIER comme --compile, puis l'écrit dans l'EEPROM du robot relié à\n"
           u"  PERIPHERIQUE (par exemple /dev/ttyUSB0), octet par octet, depuis l'adresse de départ.\n"
           u"  --start HHHH  adresse de départ, 1 à 4 chiffres hexadécimaux (0100 par défaut)\n"
           u"  --rapide      chaque étape dès que le robot a confirmé la précédente, au lieu des\n"
           u"                pauses de 100 ms ; mêmes vérifications et mêmes reprises\n"
           u"  --verify      relit ensuite chaque octet (ADR H puis READ) et le compare\n"
           u"  Les réglages de la ligne viennent du magasin de réglages. La progression et les\n"
           u"  messages vont sur la sortie d'erreur. Ctrl+C arrête le chargement entre deux lignes.\n"
           u"  Sortie : 0 si chaque octet a été confirmé (et relu identique avec --verify), 1 sinon,\n"
           u"  2 arguments invalides, 3 fichier illisible, 4 port indisponible,\n"
           u"  5 capacité du compilateur dépassée (rien n'est chargé),\n"
           u"  129, 130 ou 143 arrêté par SIGHUP, SIGINT ou SIGTERM."_s;
}

int refuser(const QString& message) {
    ecrire(u"ormel : "_s + message);
    ecrire(usage());
    return SortieChargement::ArgumentsInvalides;
}

// Reads the bytes back the way the options window reads: "ADR H" and the start address, then one
// "READ" per byte. The robot answers a read with "R 0E" + address + "=" + byte: "0E" at
// characters 3 and 4, the byte at 10 and 11.
// Fast, each read ends with the robot's "OK" instead of GetAck's next poll.
bool verifier(Session& s, const QString& depart, const QStringList& donnees, bool rapide) {
    std::unique_ptr<Exclusivite> jeton = s.reserver(u"vérification"_s);
    if (!jeton) return false;
    auto confirmer = [&](const QString& ligne) {
        if (!rapide) return s.EnvoyerConfirme(ligne, jeton.get());
        s.Text1.definir(ligne);
        s.Text5.vider();
        if (!s.Command2_Click(jeton.get())) return 3;
        // "READ" CR LF, and "R 0Eaaaa=hh" CR LF "OK" CR LF with room to spare.
        return s.attendreReception([](const QString& t) { return t.contains(u"OK"_s); },
                                   s.delaiReponse(6 + PanneauEeprom::Caracteres_Reponse))
                   ? 1
                   : 3;
    };
    QElapsedTimer chrono;
    chrono.start();
    if (confirmer(u"ADR H"_s + depart + Texte::CRLF) != 1) {
        ecrire(u"ormel : vérification impossible, le robot n'a pas confirmé « ADR H%1 »."_s.arg(depart));
        return false;
    }
    QStringList illisibles, differents;
    const quint64 base = Texte::valHexBrut(depart);
    for (qsizetype i = 0; i < donnees.size() && !jeton->doitArreter(); ++i) {
        const QString adresse = Texte::adresseHex(base + quint64(i));
        const int ack = confirmer(u"READ"_s + Texte::CRLF);
        const QString reponse = s.Text5.texte();
        if (ack != 1 || reponse.mid(2, 2) != u"0E"_s) {
            illisibles << adresse;
            continue;
        }
        const QString lu = reponse.mid(9, 2);
        // Write sends the last two characters of the data box as a byte: "XX" goes in as 00.
        const QString attendu = Texte::octetHex(Texte::valHexBrut(donnees[i].right(2)));
        if (lu != attendu) differents << u"%1 (lu %2, attendu %3)"_s.arg(adresse, lu, attendu);
    }
    const qint64 ms = chrono.elapsed();
    ecrire(u"ormel : vérification de %1 en %2 ms (%3 ms par octet)."_s.arg(Chargement::octets(donnees.size()))
               .arg(ms)
               .arg(donnees.isEmpty() ? 0.0 : double(ms) / double(donnees.size()), 0, 'f', 1));
    if (!illisibles.isEmpty())
        ecrire(u"ormel : %1, %2 %3."_s
                   .arg(Texte::nombre(illisibles.size(), u"octet illisible"_s, u"octets illisibles"_s))
                   .arg(illisibles.size() == 1 ? u"à l'adresse"_s : u"d'abord aux adresses"_s)
                   .arg(Chargement::premieres(illisibles)));
    if (!differents.isEmpty())
        ecrire(u"ormel : %1 : %2."_s
                   .arg(Texte::nombre(differents.size(), u"octet différent"_s, u"octets différents"_s))
                   .arg(Chargement::premieres(differents)));
    if (illisibles.isEmpty() && differents.isEmpty()) {
        ecrire(donnees.size() == 1 ? u"ormel : vérification réussie, l'octet relu est identique."_s
               : donnees.isEmpty()
                   ? u"ormel : vérification réussie, il n'y avait aucun octet à relire."_s
                   : u"ormel : vérification réussie, les %1 octets relus sont identiques."_s.arg(
                         donnees.size()));
        return true;
    }
    return false;
}

} // namespace

int chargerEnLigneDeCommande(const QStringList& arguments) {
    QString fichier, peripherique;
    QString depart = u"0100"_s;
    bool verification = false;
    bool rapide = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--load" || a == u"--port" || a == u"--start") {
            if (i + 1 >= arguments.size()) return refuser(a + u" attend une valeur"_s);
            const QString& valeur = arguments[++i];
            if (a == u"--start") {
                static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,4}$"_s);
                if (!hex.match(valeur).hasMatch())
                    return refuser(u"adresse de départ invalide : « "_s + valeur +
                                   u" » (1 à 4 chiffres hexadécimaux)"_s);
                depart = valeur.toUpper().rightJustified(4, u'0');
            } else if (a == u"--port")
                peripherique = valeur;
            else if (!fichier.isEmpty())
                return refuser(u"un seul fichier à la fois"_s);
            else
                fichier = valeur;
        } else if (a == u"--verify")
            verification = true;
        else if (a == u"--rapide")
            rapide = true;
        else if (a == u"--help" || a == u"-h") {
            ecrire(usage());
            return SortieChargement::Reussi;
        } else
            return refuser(u"argument inconnu : « "_s + a + u" »"_s);
    }
    if (fichier.isEmpty()) return refuser(u"aucun fichier à charger"_s);
    if (peripherique.isEmpty()) return refuser(u"--port PERIPHERIQUE est obligatoire"_s);

    QString programme, raison;
    if (!lireProgramme(fichier, &programme, &raison)) {
        ecrire(u"ormel : "_s + raison);
        return SortieChargement::FichierIllisible;
    }
    Compilateur compilateur;
    const QString code = compilateur.Compiler(programme, depart);
    for (const Diagnostic& d : compilateur.Diagnostics)
        ecrire(u"ligne %1 : "_s.arg(d.ligne) + d.message);
    if (compilateur.capaciteDepassee()) {
        ecrire(u"ormel : le programme dépasse une capacité du compilateur ; rien n'a été chargé."_s);
        return SortieChargement::CapaciteDepassee;
    }

    // The line's settings come from the settings store; DEVICE stands behind its port number.
    const Parametres p = Variable::LireStore();
    ReglagesLiaison r;
    r.numero = qBound<int>(1, p.Port, 4);
    r.peripherique = peripherique;
    r.reglages = Variable::TexteReglages(p);
    r.flux = p.Flux;
    Session session;
    session.definirLigne(new Liaison);
    session.definirReglages(r);
    if (!session.ouvrirPort()) {
        ecrire(u"ormel : impossible d'ouvrir « %1 » : %2"_s.arg(peripherique,
                                                                session.ligne()->derniereErreur()));
        return SortieChargement::PortIndisponible;
    }

    // Ctrl+C and the like end the load between two lines, so the summary can say where it
    // stopped.
    Interruption interruption;
    QObject::connect(&interruption, &Interruption::demandee, &session, [&] { session.terminer(); });

    PanneauEeprom panneau(session);
    Chargement chargement(session, panneau);
    // On a terminal the progress line is redrawn in place.
    const bool terminal = Console::estTerminal(stderr);
    QObject::connect(&chargement, &Chargement::progression, &session,
                     [&](int n, int total, const QString& a) {
                         const QString ligne =
                             u"chargement : %1/%2, adresse %3"_s.arg(n).arg(Chargement::octets(total), a);
                         Console::ecrire(stderr, terminal ? u'\r' + ligne + u"\x1b[K"_s : ligne + u'\n');
                         std::fflush(stderr);
                     });
    QElapsedTimer chrono;
    chrono.start();
    const BilanChargement bilan =
        chargement.Charger(code, depart, rapide ? Chargement::Allure::Rapide : Chargement::Allure::Cadencee);
    if (terminal && !bilan.refuse) Console::ecrire(stderr, u"\n"_s);
    const qint64 ms = chrono.elapsed();

    int sortie = SortieChargement::Reussi;
    if (const Interruption::Cause cause = interruption.cause(); cause != Interruption::Cause::Aucune) {
        ecrire(u"ormel : chargement arrêté par %1 avant l'adresse %2 (%3)."_s.arg(
            Interruption::nom(cause), Chargement::adresseArret(bilan, depart), Chargement::ecritsSur(bilan)));
        sortie = Interruption::statut(cause);
    } else {
        ecrire(u"ormel : "_s + bilan.message);
        // A refused load wrote nothing: its time would say nothing.
        if (!bilan.refuse && bilan.ecrits > 0)
            ecrire(u"ormel : chargement en %1 ms (%2 ms par octet)."_s.arg(ms).arg(double(ms) / bilan.ecrits,
                                                                                   0, 'f', 1));
        else if (!bilan.refuse)
            ecrire(u"ormel : aucun octet écrit (%1 ms)."_s.arg(ms));
        if (!bilan.reussi())
            sortie = SortieChargement::Echec;
        else if (verification && !verifier(session, depart, Chargement::octetsDuCode(code), rapide))
            sortie = SortieChargement::Echec;
    }
    session.Ferme_Port();
    return sortie;
}
