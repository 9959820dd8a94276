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
    S.panneau().Read(Text3->text());
}

void frm_ICMD::Command23_Click() {
    S.panneau().runProg();
}
