#include "session/PanneauEeprom.h"

#include "session/Session.h"
#include "texte/Texte.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// VB's Left$ and Right$: a field shorter than two characters is taken whole.
QString gauche2(const QString& t) {
    return t.left(2);
}
QString droite2(const QString& t) {
    return t.right(2);
}

} // namespace

PanneauEeprom::PanneauEeprom(Session& session) : QObject(&session), S(session) {}

QString PanneauEeprom::texteOctet(const QString& caracteres) {
    return Texte::octetHex(Texte::valHexBrut(caracteres));
}

QString PanneauEeprom::adresseEchoee(const QString& reception) {
    const qsizetype p = reception.indexOf(u'(');
    const QString a = p >= 0 ? reception.mid(p + 1, 4) : QString();
    static const QRegularExpression quatreChiffres(u"^[0-9A-Fa-f]{4}$"_s);
    return quatreChiffres.match(a).hasMatch() ? a.toUpper() : QString();
}

bool PanneauEeprom::memeAdresse(const QString& a, const QString& b) {
    return (Texte::valHexBrut(a) & Masque_Adresse) == (Texte::valHexBrut(b) & Masque_Adresse);
}

int PanneauEeprom::delaiAdresse() const {
    return S.delaiReponse(Caracteres_Ligne + Caracteres_Reponse);
}

int PanneauEeprom::delaiEcriture() const {
    return S.delaiReponse(Caracteres_Ligne + Caracteres_Reponse) + Marge_Ecriture_ms;
}

int PanneauEeprom::delaiOk() const {
    return S.delaiReponse(Caracteres_Ok);
}

// AdrH and AdrL share their attempts. The robot answers "AH hh(aaaa)" or "AL hh(aaaa)" with its
// new address in brackets; both commands are checked against the low byte of that address (the
// third and fourth characters after "("), compared with the field exactly as it is typed.
bool PanneauEeprom::octetAdresse(const QString& commande, const QString& champ, bool haut, Exclusivite& e,
                                 Allure allure) {
    Reponse_Vide = true;
    for (int essai = 1; essai <= Essais_Adresse; ++essai) {
        if (e.doitArreter()) return false;
        S.viderReception();
        if (e.doitArreter()) return false;
        S.envoyer(commande + texteOctet(haut ? gauche2(champ) : droite2(champ)) + Texte::CR, &e);
        // The robot's "OK" comes last, after its echo: once it is there, the answer is whole.
        const int ack = allure == Allure::Cadencee
                            ? S.GetAck()
                            : (S.attendreReception(
                                   [&](const QString& t) { return t.contains(u"OK"_s) || e.doitArreter(); },
                                   delaiAdresse())
                                   ? 1
                                   : 3);
        if (e.doitArreter()) return false;
        const QString& recu = S.Text5.texte();
        if (!recu.isEmpty()) Reponse_Vide = false;
        const qsizetype parenthese = recu.indexOf(u'(');
        if (ack == 1 && parenthese >= 0 && recu.mid(parenthese + 3, 2) == champ.mid(2, 2)) return true;
        // A robot that said "OK" has said all it will about this line: the fast pace tries again
        // at once. After a time-out, something late may still come; the pause lets it land before
        // the zone is emptied for the next attempt.
        if (allure == Allure::Cadencee || ack != 1) S.Delay(Pause_Echec_ms);
    }
    ++Adresses_Refusees;
    if (Etape_Refusee.isEmpty())
        Etape_Refusee = commande + texteOctet(haut ? gauche2(champ) : droite2(champ));
    return false;
}

bool PanneauEeprom::AdrH(const QString& champ, Exclusivite& e, Allure allure) {
    Etape_Refusee.clear();
    return octetAdresse(u"AH "_s, champ, true, e, allure);
}

bool PanneauEeprom::AdrL(const QString& champ, Exclusivite& e, Allure allure) {
    Etape_Refusee.clear();
    return octetAdresse(u"AL "_s, champ, false, e, allure);
}

// The robot stores the byte, moves its address on and echoes "WD hh(aaaa)" with the address it
// wrote; the "OK" that follows is waited for but not required: the echo alone shows the byte went
// in. An echo that names another address than the one meant shows the byte went in elsewhere, and
// the robot's pointer has moved on from there: another attempt would put it in yet another place.
bool PanneauEeprom::Write(const QString& donnee, Exclusivite& e, Allure allure, const QString& adresse) {
    Reponse_Vide = true;
    Ecrit_Ailleurs.clear();
    Echo_Ailleurs.clear();
    Etape_Refusee.clear();
    const QString ligne = u"WD "_s + texteOctet(droite2(donnee));
    const QString echo = ligne + u'(';
    for (int essai = 1; essai <= Essais_Ecriture; ++essai) {
        if (e.doitArreter()) return false;
        S.viderReception();
        if (e.doitArreter()) return false;
        S.envoyer(ligne + Texte::CR, &e);
        bool termine = false; // the robot has said all it will about this line
        if (allure == Allure::Cadencee) {
            S.Delay(Pause_Ecriture_ms);
            if (e.doitArreter()) return false;
            S.GetAck();
        } else {
            // The echo, or an "OK" without it (the robot did not take the line), ends the wait; so
            // does a "RESET".
            S.attendreReception(
                [&](const QString& t) { return t.contains(echo) || t.contains(u"OK"_s) || e.doitArreter(); },
                delaiEcriture());
            if (e.doitArreter()) return false;
            // The "OK" that follows the echo is waited for a short while, so it does not land in
            // the next step's answer; a robot that lost it has still taken the byte.
            if (S.Text5.texte().contains(echo))
                S.attendreReception([&](const QString& t) { return t.contains(u"OK"_s) || e.doitArreter(); },
                                    delaiOk());
            termine = S.Text5.texte().contains(u"OK"_s);
        }
        if (e.doitArreter()) return false;
        if (!S.Text5.isEmpty()) Reponse_Vide = false;
        const QString& recu = S.Text5.texte();
        if (const qsizetype p = recu.indexOf(echo); p >= 0) {
            const QString nommee = adresseEchoee(recu.mid(p));
            if (adresse.isEmpty() || nommee.isEmpty() || memeAdresse(nommee, adresse)) return true;
            Ecrit_Ailleurs = nommee;
            const qsizetype fin = recu.indexOf(u')', p);
            Echo_Ailleurs = recu.mid(p, fin < 0 ? echo.size() + 4 : fin + 1 - p);
            return false;
        }
        if (allure == Allure::Cadencee || !termine) S.Delay(Pause_Echec_ms);
    }
    Etape_Refusee = ligne;
    return false;
}

bool PanneauEeprom::pas(QString& champ, int sens, Exclusivite& e, Allure allure) {
    const QString avant = gauche2(champ);
    Etape_Refusee.clear();
    S.Text5.vider();
    champ = Texte::adresseHex(Texte::valHexBrut(champ) + quint64(qint64(sens)));
    emit champAdresse(champ);
    bool hautAccepte = true;
    bool vide = true;
    if (gauche2(champ) != avant) {
        hautAccepte = octetAdresse(u"AH "_s, champ, true, e, allure);
        vide = Reponse_Vide;
        if (e.doitArreter()) return false;
    }
    const bool basAccepte = octetAdresse(u"AL "_s, champ, false, e, allure);
    Reponse_Vide = vide && Reponse_Vide;
    return hautAccepte && basAccepte;
}

bool PanneauEeprom::Plus(QString& champ, Exclusivite& e, Allure allure) {
    return pas(champ, +1, e, allure);
}

bool PanneauEeprom::Moins(QString& champ, Exclusivite& e) {
    return pas(champ, -1, e, Allure::Cadencee);
}

// AdrH is checked against the low byte the robot still holds, so it may use its attempts while
// the robot did take the high byte: the outcome is AdrL's, which sees the whole new address.
bool PanneauEeprom::AllerA(const QString& adresse, Exclusivite& e) {
    emit champAdresse(adresse);
    Etape_Refusee.clear();
    octetAdresse(u"AH "_s, adresse, true, e, Allure::Cadencee);
    if (e.doitArreter()) return false;
    S.Delay(Pause_Echec_ms);
    if (e.doitArreter()) return false;
    return octetAdresse(u"AL "_s, adresse, false, e, Allure::Cadencee);
}

// The robot shows the byte in its answer; the receive zone is where the user reads it.
bool PanneauEeprom::Read(const QString& champ, const Exclusivite* e) {
    return S.envoyer(u"RD "_s + texteOctet(droite2(champ)) + Texte::CR, e);
}

bool PanneauEeprom::runProg(const Exclusivite* e) {
    return S.envoyer(u"RU"_s + Texte::CR, e);
}
