// The "EEPROM (24C256)" frame of the Instant Commander: its buttons run the session's EEPROM
// panel with the address and data fields as they stand, and show where the panel leaves them.
#include "commander/frm_ICMD.h"

#include "session/PanneauEeprom.h"
#include "session/Session.h"

using namespace Qt::Literals::StringLiterals;

void frm_ICMD::connecterEeprom() {
    connect(Command19, &QPushButton::clicked, this, &frm_ICMD::Command19_Click);
    connect(Command20, &QPushButton::clicked, this, &frm_ICMD::Command20_Click);
    connect(Command17, &QPushButton::clicked, this, &frm_ICMD::Command17_Click);
    connect(Command21, &QPushButton::clicked, this, &frm_ICMD::Command21_Click);
    connect(Command22, &QPushButton::clicked, this, &frm_ICMD::Command22_Click);
    connect(Command23, &QPushButton::clicked, this, &frm_ICMD::Command23_Click);
    connect(Command24, &QPushButton::clicked, this, &frm_ICMD::Command24_Click);
    connect(Command18, &QPushButton::clicked, this, &frm_ICMD::Command18_Click);
    connect(Command16, &QPushButton::clicked, this, &frm_ICMD::Command16_Click);
}

int frm_ICMD::Adresses_Refusees() const {
    return S.panneau().Adresses_Refusees;
}

// The operation takes the robot's pointer for itself: while a load or another operation holds it,
// the click is refused with a word on the status line. Closing the window meanwhile only hides it;
// the attempts stop at once and the window goes once the operation has returned.
template <class Operation> void frm_ICMD::operationPanneau(const QString& nom, Operation operation) {
    std::unique_ptr<Exclusivite> jeton = S.reserver(nom);
    if (!jeton) return;
    Occupation occupe(this);
    QMetaObject::Connection arret = connect(this, &frm_ICMD::fermetureDemandee, this, [e = jeton.get()] {
        e->demanderArret(Exclusivite::Arret::Fermeture);
    });
    const bool accepte = operation(*jeton);
    disconnect(arret);
    if (occupe.fenetre()) Dernier_Accepte = accepte;
    // A lost line, a restart or the window closed say their own; otherwise the click leaves its
    // outcome on the status line, so no older one stays there.
    if (jeton->doitArreter()) return;
    const QString adresse = PanneauEeprom::adresseEchoee(S.Text5.texte());
    QString m;
    if (nom == u"Write"_s)
        m = accepte
                ? (adresse.isEmpty() ? u"« Write » : octet %1 écrit, le robot l'a renvoyé."_s
                                     : u"« Write » : octet %1 écrit à l'adresse %2, le robot l'a renvoyé."_s)
                      .arg(PanneauEeprom::texteOctet(Text4->text().right(2)), adresse)
                : u"« Write » : le robot n'a pas renvoyé l'octet après %1 essais."_s.arg(
                      PanneauEeprom::Essais_Ecriture);
    else if (accepte)
        m = u"« %1 » : le robot a confirmé, il est à l'adresse %2."_s.arg(
            nom, adresse.isEmpty() ? Text3->text() : adresse);
    else {
        // Which line the robot did not confirm, then where it says its pointer stands after the
        // operation's last answer: AdrH is checked against the low byte, so the robot may well
        // stand at the box's address although AdrH was not confirmed.
        const QString etape = S.panneau().Etape_Refusee;
        m = etape.isEmpty() ? u"« %1 » : le robot n'a pas confirmé l'adresse %2"_s.arg(nom, Text3->text())
                            : u"« %1 » : le robot n'a pas confirmé « %2 » après %3 essais"_s.arg(nom, etape)
                                  .arg(PanneauEeprom::Essais_Adresse);
        if (adresse.isEmpty())
            m += u" ; il n'a pas dit où est son adresse."_s;
        else if (adresse == Text3->text().toUpper())
            m += u", mais il est bien à l'adresse %1."_s.arg(adresse);
        else
            m += u" ; il est à l'adresse %1, pas à %2."_s.arg(adresse, Text3->text());
    }
    S.signaler(m, false);
}

void frm_ICMD::Command19_Click() {
    operationPanneau(u"AdrH"_s, [this](Exclusivite& e) { return S.panneau().AdrH(Text3->text(), e); });
}

void frm_ICMD::Command20_Click() {
    operationPanneau(u"AdrL"_s, [this](Exclusivite& e) { return S.panneau().AdrL(Text3->text(), e); });
}

void frm_ICMD::Command17_Click() {
    operationPanneau(u"Write"_s, [this](Exclusivite& e) { return S.panneau().Write(Text4->text(), e); });
}

void frm_ICMD::Command21_Click() {
    operationPanneau(u"+"_s, [this](Exclusivite& e) {
        QString champ = Text3->text();
        return S.panneau().Plus(champ, e);
    });
}

void frm_ICMD::Command22_Click() {
    operationPanneau(u"-"_s, [this](Exclusivite& e) {
        QString champ = Text3->text();
        return S.panneau().Moins(champ, e);
    });
}

void frm_ICMD::Command24_Click() {
    operationPanneau(u"0000"_s, [this](Exclusivite& e) { return S.panneau().AllerA(u"0000"_s, e); });
}

// The start address as the main window holds it, unchanged.
void frm_ICMD::Command18_Click() {
    operationPanneau(Command18->text(),
                     [this](Exclusivite& e) { return S.panneau().AllerA(Command18->text(), e); });
}

// The robot shows the byte in its answer; the receive zone is where the user reads it.
void frm_ICMD::Command16_Click() {
    if (S.panneau().Read(Text3->text()))
        S.signaler(u"« Read » envoyé : la réponse du robot s'affiche dans la zone de réception."_s, false);
}

void frm_ICMD::Command23_Click() {
    if (S.panneau().runProg())
        S.signaler(u"« runProg » : « RU » envoyé, le robot lance le programme à son adresse courante."_s,
                   false);
}
