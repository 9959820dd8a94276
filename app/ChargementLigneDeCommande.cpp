#include "app/ChargementLigneDeCommande.h"

#include "app/Interruption.h"
#include "app/Variable.h"
#include "arguments/Arguments.h"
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

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Progress is shown as it happens.
void ecrire(const QString& ligne) {
    Texte::ecrireLigne(stderr, ligne);
    std::fflush(stderr);
}

// Reads the bytes back the way the options window reads: "ADR H" and the start address, then one
// "READ" per byte. The robot answers a read with "R 0E" + address + "=" + byte: "0E" at
// characters 3 and 4, the byte at 10 and 11.
// Fast, each read ends with the robot's "OK" instead of GetAck's next poll. interruption says
// what stopped the program meanwhile, if anything did.
bool verifier(Session& s, const QString& depart, const QStringList& donnees, bool rapide,
              const Interruption& interruption) {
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
    // Why the read-back stopped before its end, when it did.
    auto raisonArret = [&]() -> QString {
        switch (jeton->arret()) {
        case Exclusivite::Arret::Aucun:
            return {};
        case Exclusivite::Arret::Reset:
            return u"le robot a redémarré (avis « RESET »)"_s;
        case Exclusivite::Arret::LiaisonPerdue:
            return u"liaison perdue avec le robot"_s;
        case Exclusivite::Arret::ArretRobot:
            return u"arrêtée par « %1 »"_s.arg(jeton->arretePar());
        case Exclusivite::Arret::Annulation:
        case Exclusivite::Arret::Fermeture:
        case Exclusivite::Arret::FinProgramme:
            break;
        }
        if (const Interruption::Cause cause = interruption.cause(); cause != Interruption::Cause::Aucune)
            return u"arrêtée par "_s + Interruption::nom(cause);
        return u"le programme s'arrête"_s;
    };
    QElapsedTimer chrono;
    chrono.start();
    if (confirmer(u"ADR H"_s + depart + Texte::CRLF) != 1) {
        const QString raison = raisonArret();
        ecrire(u"ormel : vérification impossible, le robot n'a pas confirmé « ADR H%1 »%2."_s.arg(
            depart, raison.isEmpty() ? QString() : u" : "_s + raison));
        return false;
    }
    QStringList illisibles, differents;
    const quint64 base = Texte::valHexBrut(depart);
    const qsizetype total = donnees.size();
    qsizetype relus = 0; // bytes read back, in order from the start address
    for (; relus < total && !jeton->doitArreter(); ++relus) {
        const QString adresse = Texte::adresseHex(base + quint64(relus));
        const int ack = confirmer(u"READ"_s + Texte::CRLF);
        // A read cut short by a restart or a lost line was not read at all: it is counted with
        // those that follow it, not as a byte that could not be read.
        if (jeton->doitArreter()) break;
        const QString reponse = s.Text5.texte();
        if (ack != 1 || reponse.mid(2, 2) != u"0E"_s) {
            illisibles << adresse;
            continue;
        }
        const QString lu = reponse.mid(9, 2);
        // Write sends the last two characters of the data box as a byte: "XX" goes in as 00.
        const QString attendu = Texte::octetHex(Texte::valHexBrut(donnees[relus].right(2)));
        if (lu != attendu) differents << u"%1 (lu %2, attendu %3)"_s.arg(adresse, lu, attendu);
    }
    const qint64 ms = chrono.elapsed();
    if (relus < total)
        ecrire(u"ormel : vérification interrompue après %1 sur %2 : %3 ; %4, à partir de l'adresse %5."_s
                   .arg(Chargement::octets(relus))
                   .arg(total)
                   .arg(raisonArret(),
                        Texte::nombre(total - relus, u"octet non relu"_s, u"octets non relus"_s),
                        Texte::adresseHex(base + quint64(relus))));
    else
        ecrire(u"ormel : vérification de %1 en %2 ms (%3 ms par octet)."_s.arg(Chargement::octets(total))
                   .arg(ms)
                   .arg(total == 0 ? 0.0 : double(ms) / double(total), 0, 'f', 1));
    if (!illisibles.isEmpty())
        ecrire(u"ormel : %1, %2 %3."_s
                   .arg(Texte::nombre(illisibles.size(), u"octet illisible"_s, u"octets illisibles"_s))
                   .arg(illisibles.size() == 1 ? u"à l'adresse"_s : u"d'abord aux adresses"_s)
                   .arg(Chargement::premieres(illisibles)));
    if (!differents.isEmpty())
        ecrire(u"ormel : %1 : %2."_s
                   .arg(Texte::nombre(differents.size(), u"octet différent"_s, u"octets différents"_s))
                   .arg(Chargement::premieres(differents)));
    if (relus < total) return false;
    if (illisibles.isEmpty() && differents.isEmpty()) {
        ecrire(total == 1 ? u"ormel : vérification réussie, l'octet relu est identique."_s
               : total == 0
                   ? u"ormel : vérification réussie, il n'y avait aucun octet à relire."_s
                   : u"ormel : vérification réussie, les %1 octets relus sont identiques."_s.arg(total));
        return true;
    }
    return false;
}

} // namespace

int chargerEnLigneDeCommande(const Arguments::Appel& appel) {
    const QString fichier = appel.valeur(u"load");
    const QString peripherique = appel.valeur(u"port");
    const QString depart = appel.valeur(u"start");
    const bool verification = appel.donnee(u"verify");
    const bool rapide = appel.donnee(u"rapide");

    QString programme, raison;
    if (!lireProgramme(fichier, &programme, &raison)) {
        ecrire(u"ormel : "_s + raison);
        return SortieChargement::FichierIllisible;
    }
    const ProgrammeCompile compile = Compilateur().Compiler(programme, depart);
    ecrireDiagnostics(stderr, compile);
    std::fflush(stderr);
    if (compile.capaciteDepassee()) {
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
    // A word on the way (the load starts again after the robot restarted) on a line of its own,
    // below the progress line.
    QObject::connect(&chargement, &Chargement::reprise, &session, [&](const QString& m) {
        if (terminal) Console::ecrire(stderr, u"\n"_s);
        ecrire(u"ormel : "_s + m);
    });
    QElapsedTimer chrono;
    chrono.start();
    const BilanChargement bilan = chargement.Charger(
        compile, depart, rapide ? Chargement::Allure::Rapide : Chargement::Allure::Cadencee);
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
        else if (verification && !verifier(session, depart, compile.textesOctets(), rapide, interruption))
            sortie = interruption.cause() != Interruption::Cause::Aucune
                         ? Interruption::statut(interruption.cause())
                         : SortieChargement::Echec;
    }
    session.Ferme_Port();
    return sortie;
}
