// The "EEPROM (24C256)" frame of the Instant Commander: set, step, read and write the robot's
// EEPROM address and bytes; the loader uses the same operations.
#include "commander/frm_ICMD.h"

#include "link/Attente.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QCoreApplication>

namespace {

constexpr int Essais_Adresse = 3;
constexpr int Essais_Ecriture = 5;
constexpr int Pause_Echec_ms = 50;     // after an attempt the robot did not confirm
constexpr int Pause_Ecriture_ms = 100; // the robot needs this long to store a byte and echo it

// VB's Left$ and Right$: a field shorter than two characters is taken whole.
QString gauche2(const QString& t) {
    return t.left(2);
}
QString droite2(const QString& t) {
    return t.right(2);
}

// A field's characters as the byte the robot is sent: "1f" -> "1F", "XX" or "" -> "00".
QString texteOctet(const QString& caracteres) {
    return Texte::octetHex(Texte::valHexBrut(caracteres));
}

// While one of the panel's operations runs, a close of the window only hides it: a GetAck in
// the middle of an attempt is not a Delay, and the window must not vanish under it.
class OccupationPanneau {
public:
    explicit OccupationPanneau(frm_ICMD* f) : Garde(f), Pertes(pertesLiaison()) {}

    // The user closed the window, or the program is ending: the attempts stop at once. So they do
    // when the link was lost meanwhile: a robot that comes back has restarted at address 0000, and
    // one more attempt would write there.
    bool arret() const { return Garde.fermee() || pertesLiaison() != Pertes; }

private:
    static int pertesLiaison() {
        const frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance();
        return m && m->MSComm1 ? m->MSComm1->pertes() : 0;
    }

    frm_ICMD::Occupation Garde;
    int Pertes;
};

// One attempt's first step: the robot's answer to this attempt alone is looked at.
void viderReception(frm_Analyse_Bas_Niveau* m) {
    m->Text5->definirTexte(QString());
    QCoreApplication::processEvents();
}

} // namespace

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

// AdrH and AdrL share their attempts. The robot answers "AH hh(aaaa)" or "AL hh(aaaa)" with its
// new address in brackets; both commands are checked against the low byte of that address (the
// third and fourth characters after "("), compared with the field exactly as it is typed.
static void envoyerOctetAdresse(frm_ICMD* f, const QString& commande, bool haut) {
    OccupationPanneau occupe(f);
    f->Dernier_Accepte = false;
    for (int essai = 1; essai <= Essais_Adresse; ++essai) {
        QPointer<frm_Analyse_Bas_Niveau> m = frm_Analyse_Bas_Niveau::Instance();
        if (!m || occupe.arret()) return;
        viderReception(m);
        if (!m || occupe.arret()) return;
        const QString champ = f->Text3->text();
        f->Envoyer(commande + texteOctet(haut ? gauche2(champ) : droite2(champ)));
        const int ack = m->GetAck();
        if (!m || occupe.arret()) return;
        const QString& recu = m->Text5->texte();
        const qsizetype parenthese = recu.indexOf(QLatin1Char('('));
        if (ack == 1 && parenthese >= 0 && recu.mid(parenthese + 3, 2) == f->Text3->text().mid(2, 2)) {
            f->Dernier_Accepte = true;
            return;
        }
        f->Delay(Pause_Echec_ms);
        if (occupe.arret()) return;
    }
    ++f->Adresses_Refusees;
}

void frm_ICMD::Command19_Click() {
    envoyerOctetAdresse(this, QStringLiteral("AH "), true);
}

void frm_ICMD::Command20_Click() {
    envoyerOctetAdresse(this, QStringLiteral("AL "), false);
}

// The robot stores the byte, moves its address on and echoes "WD hh(aaaa)"; the "OK" that follows
// is waited for but not required: the echo alone shows the byte went in.
void frm_ICMD::Command17_Click() {
    OccupationPanneau occupe(this);
    Dernier_Accepte = false;
    for (int essai = 1; essai <= Essais_Ecriture; ++essai) {
        QPointer<frm_Analyse_Bas_Niveau> m = frm_Analyse_Bas_Niveau::Instance();
        if (!m || occupe.arret()) return;
        viderReception(m);
        if (!m || occupe.arret()) return;
        const QString ligne = QStringLiteral("WD ") + texteOctet(droite2(Text4->text()));
        Envoyer(ligne);
        Delay(Pause_Ecriture_ms);
        if (!m || occupe.arret()) return;
        m->GetAck();
        if (!m || occupe.arret()) return;
        if (m->Text5->texte().contains(ligne + QLatin1Char('('))) {
            Dernier_Accepte = true;
            return;
        }
        Delay(Pause_Echec_ms);
    }
}

// "+" and "-": the field is rewritten as four capital digits, wrapping within 0000-FFFF; the high
// byte is only sent again when it changed.
static void pas(frm_ICMD* f, int sens) {
    OccupationPanneau occupe(f);
    QPointer<frm_Analyse_Bas_Niveau> m = frm_Analyse_Bas_Niveau::Instance();
    const QString avant = gauche2(f->Text3->text());
    if (m) m->Text5->definirTexte(QString());
    f->Text3->setText(Texte::adresseHex(Texte::valHexBrut(f->Text3->text()) + quint64(qint64(sens))));
    bool hautAccepte = true;
    if (gauche2(f->Text3->text()) != avant) {
        f->Command19_Click();
        if (occupe.arret()) return;
        hautAccepte = f->Dernier_Accepte;
    }
    f->Command20_Click();
    if (occupe.arret()) return;
    f->Dernier_Accepte = hautAccepte && f->Dernier_Accepte;
}

void frm_ICMD::Command21_Click() {
    pas(this, +1);
}

void frm_ICMD::Command22_Click() {
    pas(this, -1);
}

// The two address buttons: the field is set, then both halves are sent 50 ms apart.
static void allerA(frm_ICMD* f, const QString& adresse) {
    OccupationPanneau occupe(f);
    f->Text3->setText(adresse);
    f->Command19_Click();
    if (occupe.arret()) return;
    f->Delay(Pause_Echec_ms);
    if (occupe.arret()) return;
    f->Command20_Click();
}

void frm_ICMD::Command24_Click() {
    allerA(this, QStringLiteral("0000"));
}

// The start address as the main window holds it, unchanged.
void frm_ICMD::Command18_Click() {
    allerA(this, Command18->text());
}

// The robot shows the byte in its answer; the receive zone is where the user reads it.
void frm_ICMD::Command16_Click() {
    Envoyer(QStringLiteral("RD ") + texteOctet(droite2(Text3->text())));
}

void frm_ICMD::Command23_Click() {
    Envoyer(QStringLiteral("RU"));
}
