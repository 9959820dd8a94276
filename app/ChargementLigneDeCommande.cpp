#include "app/ChargementLigneDeCommande.h"

#include "app/Interruption.h"
#include "app/Variable.h"
#include "arguments/Arguments.h"
#include "compiler/chargeur/Chargement.h"
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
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
