#include "session/OptionsRobot.h"

#include "session/Session.h"
#include "texte/Texte.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString Ligne_Adresse = u"ADR H0000"_s;
const QString Ligne_Lecture = u"READ"_s;
const QString Debut_Ecriture = u"WRT H"_s;
} // namespace

OptionsRobot::OptionsRobot(Session& session) : QObject(&session), S(session) {}

bool OptionsRobot::confirme(const QString& ligne, Exclusivite& e, QString* echec) {
    if (e.doitArreter()) return false;
    const int ack = S.EnvoyerConfirme(ligne + Texte::CRLF, &e);
    if (e.doitArreter()) return false;
    if (ack == 1) return true;
    if (echec) *echec = u"le robot n'a pas confirmé « %1 »"_s.arg(ligne);
    return false;
}

bool OptionsRobot::lire(Exclusivite& e, QString* echec) {
    if (!confirme(Ligne_Adresse, e, echec)) return false;
    // The two option bytes; an answer without the marker leaves the boxes as they are.
    for (int rang = 0; rang < 2; ++rang) {
        if (!confirme(Ligne_Lecture, e, echec)) return false;
        const QString r = S.Text5.texte();
        if (reponseValide(r)) emit octetLu(rang, int(Texte::valHex(octetDe(r))));
    }
    // The pointers, high byte then low byte: the two characters of each answer are taken as
    // they are, so a short answer gives a short field. A field changes only once both of its
    // halves came, so it never shows half of one pointer beside half of the default.
    for (int rang = 0; rang < 2; ++rang) {
        QString texte;
        for (int moitie = 0; moitie < 2; ++moitie) {
            if (!confirme(Ligne_Lecture, e, echec)) return false;
            texte += octetDe(S.Text5.texte());
        }
        emit pointeurLu(rang, texte);
    }
    return true;
}

bool OptionsRobot::ecrire(int octet1, int octet2, const QString& ptrProg, const QString& ptrData,
                          Exclusivite& e, QString* echec) {
    if (!confirme(Ligne_Adresse, e, echec)) return false;
    for (int octet : {octet1, octet2})
        if (!confirme(Debut_Ecriture + Texte::octetHex(quint64(octet)), e, echec)) return false;
    for (const QString& champ : {ptrProg, ptrData}) {
        const QString p = Texte::adresseHex(Texte::valHexBrut(champ));
        if (!confirme(Debut_Ecriture + p.left(2), e, echec) || !confirme(Debut_Ecriture + p.right(2), e, echec))
            return false;
    }
    return true;
}
