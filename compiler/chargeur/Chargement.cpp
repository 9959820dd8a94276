#include "compiler/chargeur/Chargement.h"

#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

const QRegularExpression& quatreChiffres() {
    static const QRegularExpression r(u"^[0-9A-Fa-f]{4}$"_s);
    return r;
}

} // namespace

Chargement::Chargement(Session& session, PanneauEeprom& panneau, QObject* parent)
    : QObject(parent), S(session), P(panneau) {}

QString Chargement::octets(qsizetype n) {
    return Texte::nombre(n, u"octet"_s, u"octets"_s);
}

// The first few failing addresses, enough to know where to look, and how many more there are.
QString Chargement::premieres(const QStringList& adresses) {
    QString t = adresses.mid(0, Adresses_Citees).join(u", "_s);
    if (const qsizetype autres = adresses.size() - Adresses_Citees; autres > 0)
        t += u" et "_s + Texte::nombre(autres, u"autre"_s, u"autres"_s);
    return t;
}

QString Chargement::adresseArret(const BilanChargement& bilan, const QString& depart) {
    return Texte::adresseHex(Texte::valHexBrut(depart) + quint64(bilan.ecrits));
}

QString Chargement::ecritsSur(const BilanChargement& bilan) {
    return u"%1 sur %2 %3"_s.arg(octets(bilan.ecrits))
        .arg(bilan.total)
        .arg(bilan.ecrits <= 1 ? u"écrit"_s : u"écrits"_s);
}

bool Chargement::pointeurConfirme(const QString& reception, const QString& boite, bool accepte) {
    const QString echo = PanneauEeprom::adresseEchoee(reception);
    if (!reception.contains(u"OK"_s) || echo.isEmpty()) return accepte;
    return PanneauEeprom::memeAdresse(echo, boite);
}

bool Chargement::adresseDepartValide(const QString& texte) {
    return quatreChiffres().match(texte).hasMatch();
}

BilanChargement Chargement::refuser(BilanChargement b, const QString& message) {
    b.refuse = true;
    b.message = message;
    if (!message.isEmpty()) S.signaler(message, true);
    return b;
}

void Chargement::Annuler() {
    if (!chargementEnCours()) return;
    Annulation_Demandee = true;
    S.signaler(u"Annulation demandée : le chargement s'arrête après l'octet en cours."_s);
}

void Chargement::Interrompre() {
    if (Jeton) Jeton->demanderArret(Exclusivite::Arret::Fermeture, Fenetre_Instant_Commander);
}

// Sets both halves of the address and tells whether the robot's pointer now stands there. After
// AdrL the receive zone holds the robot's answer to its last attempt, "AL hh(aaaa)" with its whole
// new address. AdrH is checked against the low byte, so it uses all its attempts whenever the
// robot's old low byte differs from the field's, although the robot did take the high byte: what
// matters is where the pointer stands once AdrL is done.
bool Chargement::fixerAdresse(const QString& adresse, Exclusivite& e, bool* confirme, Allure allure) {
    emit champs(adresse, QString());
    P.AdrH(adresse, e, allure);
    if (e.doitArreter()) return false;
    if (allure == Allure::Cadencee) S.Delay(Pause_Etape_ms);
    if (e.doitArreter()) return false;
    const bool accepte = P.AdrL(adresse, e, allure);
    if (e.doitArreter()) return false;
    *confirme = pointeurConfirme(S.Text5.texte(), adresse, accepte);
    return true;
}

// One pass of the load: the address steps, then Write and "+" for each byte, until the end or
// the first reason to stop.
void Chargement::ecrireOctets(BilanChargement& bilan, const QString& depart, const QStringList& donnees,
                              Exclusivite& e, Allure allure) {
    QString adresse = depart;
    bool confirme = false;
    bool suite = fixerAdresse(adresse, e, &confirme, allure);
    // A load never writes a byte while the robot's pointer is not known to stand at its address:
    // an address the robot did not confirm is set again in full, and the load stops when that
    // does not take either.
    auto assurer = [&] {
        if (confirme) return true;
        ++bilan.resynchronisations;
        if (!fixerAdresse(adresse, e, &confirme, allure)) return false;
        if (confirme) return true;
        bilan.adresseIncertaine = true;
        bilan.robotMuet = P.Reponse_Vide;
        return false;
    };
    // The fast pace goes on as soon as a step is confirmed: the robot has said so already.
    auto pause = [&] {
        if (allure == Allure::Cadencee) S.Delay(Pause_Etape_ms);
        return !e.doitArreter();
    };
    suite = suite && assurer() && pause();
    for (int i = 0; suite && i < bilan.total; ++i) {
        if (Annulation_Demandee) {
            bilan.annule = true;
            break;
        }
        emit champs(adresse, donnees[i]);
        emit progression(i, bilan.total, adresse);
        const bool ecrit = P.Write(donnees[i], e, allure, adresse);
        if (e.doitArreter()) break;
        // The robot put the byte elsewhere and its pointer moved on from there: nothing more is
        // written blind.
        if (!P.Ecrit_Ailleurs.isEmpty()) {
            bilan.ecritAilleurs = P.Ecrit_Ailleurs;
            bilan.echoAilleurs = P.Echo_Ailleurs;
            break;
        }
        ++bilan.ecrits;
        if (!ecrit) bilan.sansEcho << adresse;
        if (!pause()) break;
        const bool avance = P.Plus(adresse, e, allure);
        emit champs(adresse, donnees[i]);
        if (e.doitArreter()) break;
        confirme = pointeurConfirme(S.Text5.texte(), adresse, avance);
        // No byte follows the last "+": an unconfirmed address there leaves every byte right.
        if (!confirme && i == bilan.total - 1)
            bilan.adresseFinaleNonConfirmee = adresse;
        else if (!assurer())
            break;
        if (!pause()) break;
    }
}

BilanChargement Chargement::Charger(const QString& code, const QString& depart, Allure allure) {
    if (code == Texte_Initial_Code)
        return refuser(BilanChargement(),
                       u"Rien à charger : la fenêtre de code ne contient pas de code compilé. "
                       u"Compilez d'abord le programme (bouton « Compile »)."_s);
    return charger(lireTexteCode(code).groupes, depart, allure);
}

BilanChargement Chargement::Charger(const ProgrammeCompile& programme, const QString& depart, Allure allure) {
    return charger(programme.textesOctets(), depart, allure);
}

BilanChargement Chargement::charger(const QStringList& donnees, const QString& departTexte, Allure allure) {
    BilanChargement bilan;
    // The compiler counted the label addresses from this field: a load elsewhere would break
    // every jump.
    if (!adresseDepartValide(departTexte))
        return refuser(bilan,
                       u"Chargement refusé : l'adresse de départ « %1 » doit compter exactement quatre "
                       u"chiffres hexadécimaux (par exemple 0100)."_s.arg(Texte::extrait(departTexte, 12)));
    // With the port closed every byte would spend its whole attempt budget for nothing.
    if (!S.PortOpen())
        return refuser(bilan, u"Chargement refusé : le port est fermé. Ouvrez-le d'abord (« Analyse du Port "
                              u"COM » dans la fenêtre de paramètrage)."_s);
    const QString depart = adresseDepart(departTexte);
    bilan.total = int(donnees.size());
    // The 24C256 holds 32 KiB: past 7FFF its address wraps onto the option bytes at 0000,
    // which a load must never overwrite by accident.
    const int fin = int(Texte::valHexBrut(depart)) + bilan.total;
    if (fin > Taille_Eeprom)
        return refuser(bilan,
                       u"Chargement refusé : %1 à partir de %2 %3 la fin de l'EEPROM (7FFF) de %4."_s.arg(
                           octets(bilan.total), depart, bilan.total <= 1 ? u"dépasse"_s : u"dépassent"_s,
                           octets(fin - Taille_Eeprom)));
    std::unique_ptr<Exclusivite> jeton = S.reserver(u"Load"_s);
    if (!jeton) return refuser(bilan, QString());

    Jeton = jeton.get();
    En_Chargement = true;
    Annulation_Demandee = false;
    emit debut();

    for (;;) {
        ecrireOctets(bilan, depart, donnees, *jeton, allure);
        // A robot that restarted before it confirmed a byte holds nothing wrong from this load:
        // many boards restart when their port is opened, and lose the first line sent to them
        // while they start. The load starts again from its address steps, a few times; a restart
        // after a confirmed byte stops it, since the bytes before it may be gone or misplaced.
        const bool rienConfirme = bilan.ecrits == bilan.sansEcho.size() && bilan.ecritAilleurs.isEmpty();
        if (jeton->arret() != Exclusivite::Arret::Reset || !rienConfirme ||
            bilan.reprises >= Reprises_Reset || bilan.annule || Annulation_Demandee)
            break;
        BilanChargement suite;
        suite.total = bilan.total;
        suite.resynchronisations = bilan.resynchronisations;
        suite.reprises = bilan.reprises + 1;
        bilan = suite;
        const QString m = u"Le robot a redémarré (avis « RESET ») avant de confirmer le premier octet : le "
                          u"chargement reprend à l'adresse %1 (reprise %2 sur %3)."_s.arg(depart)
                              .arg(bilan.reprises)
                              .arg(Reprises_Reset);
        S.signaler(m, false);
        emit reprise(m);
        jeton->reprendreApresReset();
        // The robot has just said it is up; it gets a step's pause before the first line.
        S.Delay(Pause_Etape_ms);
    }
    switch (jeton->arret()) {
    case Exclusivite::Arret::Aucun:
    case Exclusivite::Arret::Annulation:
        break;
    case Exclusivite::Arret::Fermeture:
        bilan.interrompu = true;
        bilan.fenetreFermee = jeton->arretePar().isEmpty() ? Fenetre_Instant_Commander : jeton->arretePar();
        break;
    case Exclusivite::Arret::FinProgramme:
        bilan.interrompu = true;
        break;
    case Exclusivite::Arret::LiaisonPerdue:
        bilan.liaisonPerdue = true;
        break;
    case Exclusivite::Arret::Reset:
        bilan.reset = true;
        break;
    case Exclusivite::Arret::ArretRobot:
        bilan.arretePar = jeton->arretePar();
        break;
    }
    if (!bilan.annule && !bilan.interrompu && Annulation_Demandee && bilan.ecrits < bilan.total)
        bilan.annule = true;
    Jeton = nullptr;
    En_Chargement = false;
    Annulation_Demandee = false;
    jeton.reset();
    finir(bilan, depart);
    return bilan;
}

void Chargement::finir(BilanChargement& bilan, const QString& depart) {
    if (S.Fin_Programme) {
        bilan.message = u"Chargement interrompu : le programme se termine."_s;
        return;
    }
    const QString arretA = adresseArret(bilan, depart);
    const QString ecrits = ecritsSur(bilan);
    QString m;
    if (bilan.liaisonPerdue)
        m = u"Chargement interrompu : liaison perdue avec le robot avant l'adresse %1 (%2). Rechargez le "
            u"programme une fois la liaison rétablie."_s.arg(arretA, ecrits);
    else if (bilan.reset) {
        m = u"Chargement interrompu : le robot a redémarré (avis « RESET ») et son adresse est revenue à "
            u"0000. "
            u"Premier octet non confirmé : %1 (%2). Rechargez le programme."_s.arg(arretA, ecrits);
        if (bilan.reprises > 0)
            m += u" Le chargement avait déjà repris %1 après un redémarrage avant le premier octet."_s.arg(
                Texte::nombre(bilan.reprises, u"fois"_s, u"fois"_s));
    } else if (!bilan.ecritAilleurs.isEmpty())
        m = u"Chargement arrêté : le robot a écrit l'octet de l'adresse %1 à l'adresse %2 (écho « %3 »). "
            u"Son adresse n'est plus sûre et rien n'est écrit à l'aveugle (%4). Vérifiez le robot, puis "
            u"rechargez le programme."_s.arg(arretA, bilan.ecritAilleurs, Texte::extrait(bilan.echoAilleurs),
                                             ecrits);
    else if (bilan.adresseIncertaine && bilan.robotMuet)
        m = u"Chargement arrêté : le robot ne répond plus. Premier octet non écrit : %1 (%2). Vérifiez la "
            u"liaison et le robot, puis rechargez le programme."_s.arg(arretA, ecrits);
    else if (bilan.adresseIncertaine)
        m = u"Chargement arrêté : le robot n'a pas confirmé l'adresse %1, où rien n'est écrit à l'aveugle "
            u"(%2). Rechargez le programme."_s.arg(arretA, ecrits);
    else if (!bilan.arretePar.isEmpty())
        m = u"Chargement arrêté par « %1 » : premier octet non confirmé %2 (%3) ; l'arrêt du robot suit."_s
                .arg(bilan.arretePar, arretA, ecrits);
    else if (bilan.annule)
        m = u"Chargement annulé avant l'adresse %1 : %2."_s.arg(arretA, ecrits);
    else if (bilan.interrompu)
        m = u"Chargement interrompu : la fenêtre %1 a été fermée avant l'adresse %2 (%3)."_s.arg(
            bilan.fenetreFermee.isEmpty() ? Fenetre_Instant_Commander : bilan.fenetreFermee, arretA, ecrits);
    else if (bilan.sansEcho.isEmpty()) {
        m = u"Chargement terminé : %1"_s.arg(octets(bilan.total));
        if (!bilan.adresseFinaleNonConfirmee.isEmpty())
            m += u" (le robot n'a pas confirmé son adresse finale %1)"_s.arg(bilan.adresseFinaleNonConfirmee);
        if (bilan.reprises > 0)
            m += u" (repris %1 après un redémarrage du robot)"_s.arg(
                Texte::nombre(bilan.reprises, u"fois"_s, u"fois"_s));
    } else
        m = u"Chargement terminé avec des erreurs : %1 ; %2 sans écho du robot (%3)."_s.arg(
            Texte::nombre(bilan.ecrits, u"octet envoyé"_s, u"octets envoyés"_s),
            octets(bilan.sansEcho.size()), premieres(bilan.sansEcho));
    bilan.message = m;
    S.signaler(m, !bilan.reussi());
}

bool Chargement::Lancer(const QString& departTexte, QString* message) {
    auto dire = [&](const QString& m, bool boite) {
        if (message) *message = m;
        S.signaler(m, boite);
    };
    if (!adresseDepartValide(departTexte)) {
        dire(u"« RUN_IN » refusé : l'adresse de départ « %1 » doit compter exactement quatre chiffres "
             u"hexadécimaux (par exemple 0100)."_s.arg(Texte::extrait(departTexte, 12)),
             true);
        return false;
    }
    std::unique_ptr<Exclusivite> jeton = S.reserver(u"RUN_IN"_s);
    if (!jeton) return false;
    Jeton = jeton.get();
    const QString depart = adresseDepart(departTexte);
    bool confirme = false;
    bool suite = fixerAdresse(depart, *jeton, &confirme);
    if (suite) {
        S.Delay(Pause_Etape_ms);
        suite = !jeton->doitArreter();
    }
    Jeton = nullptr;
    if (!suite) {
        if (!S.Fin_Programme)
            dire(u"« RUN_IN » interrompu avant « RU » : le programme n'a pas été lancé."_s, true);
        return false;
    }
    P.runProg(jeton.get());
    dire(confirme ? u"Programme lancé à l'adresse %1."_s.arg(depart)
                  : u"« RU » envoyé, mais le robot n'a pas confirmé l'adresse %1."_s.arg(depart),
         false);
    return true;
}

Session::DepartArret Chargement::Arreter() {
    return S.arreterRobot(u"END"_s);
}
