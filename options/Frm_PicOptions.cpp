#include "options/Frm_PicOptions.h"

#include "interface/Interface.h"
#include "link/Attente.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QCloseEvent>
#include <QPointer>

using Interface::nomme;
using Interface::px;
using Interface::tw;

namespace {

QPointer<Frm_PicOptions> Unique;

// Where the six bytes live in the robot's EEPROM: option byte 1, option byte 2, the program
// pointer (high, low), the data pointer (high, low), from this address on.
const QString Ligne_Adresse = QStringLiteral("ADR H0000");
const QString Ligne_Lecture = QStringLiteral("READ");
const QString Debut_Ecriture = QStringLiteral("WRT H");

// The robot answers a read with "R 0E" + address + "=" + byte: the marker at characters 3 and 4,
// the byte at characters 10 and 11.
constexpr int Position_Marque = 2;
constexpr int Position_Octet = 9;
const QString Marque_Valide = QStringLiteral("0E");

// Keeps the "Envoie" button off while a sequence of this window runs, and gives it back when
// the sequence ends, unless the window went away meanwhile.
class Sequence {
public:
    explicit Sequence(Frm_PicOptions* f, bool* occupe) : Fenetre(f), Occupe(occupe) {
        *Occupe = true;
        f->Command1->setEnabled(false);
    }
    ~Sequence() {
        if (!Fenetre) return;
        *Occupe = false;
        Fenetre->Command1->setEnabled(true);
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

private:
    QPointer<Frm_PicOptions> Fenetre;
    bool* Occupe;
};

} // namespace

Frm_PicOptions::Frm_PicOptions() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Frm_PicOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pic Options"));
    construire();
}

void Frm_PicOptions::construire() {
    resize(px(4680), px(3195));

    static const char16_t* const Legendes[8] = {u"Auto Run", u"Echo PCx", u"Echo Code", u"Delai 1 ms",
                                                u"...",      u"...",      u"...",       u"..."};
    for (int i = 0; i < 8; ++i) {
        Check1[i] =
            nomme(new QCheckBox(QString::fromUtf16(Legendes[i]), this), QStringLiteral("Check1(%1)").arg(i));
        Check1[i]->setGeometry(tw(120, 120 + 240 * i, i == 2 ? 1455 : 1215, 255));
        Check2[i] = nomme(new QCheckBox(QStringLiteral("option"), this), QStringLiteral("Check2(%1)").arg(i));
        Check2[i]->setGeometry(tw(1440, 120 + 240 * i, 1335, 195));
    }

    Label1 = nomme(new QLabel(QStringLiteral("Ptr Prog"), this), QStringLiteral("Label1"));
    Label1->setGeometry(tw(120, 2160, 735, 255));
    Interface::bordure(Label1);
    Label2 = nomme(new QLabel(QStringLiteral("Ptr Data"), this), QStringLiteral("Label2"));
    Label2->setGeometry(tw(960, 2160, 735, 255));
    Interface::bordure(Label2);

    Text1 = nomme(new QLineEdit(QStringLiteral("0100"), this), QStringLiteral("Text1"));
    Text1->setGeometry(tw(120, 2400, 735, 285));
    Text2 = nomme(new QLineEdit(QStringLiteral("0000"), this), QStringLiteral("Text2"));
    Text2->setGeometry(tw(960, 2400, 735, 285));

    Command1 = nomme(new QPushButton(QStringLiteral("Envoie"), this), QStringLiteral("Command1"));
    Command1->setGeometry(tw(360, 2760, 1335, 375));
    connect(Command1, &QPushButton::clicked, this, &Frm_PicOptions::Command1_Click);
}

Frm_PicOptions* Frm_PicOptions::creer(bool montrer) {
    Unique = new Frm_PicOptions;
    QPointer<Frm_PicOptions> f(Unique.data());
    if (montrer) {
        f->show();
        f->raise();
        f->activateWindow();
    }
    f->Form_Load();
    // The user may have closed it during the load: it is gone then, or on its way.
    return f && !f->Decharge ? f.data() : nullptr;
}

Frm_PicOptions* Frm_PicOptions::Instance(bool creer_) {
    if (Unique) return Unique.data();
    return creer_ ? creer(false) : nullptr;
}

void Frm_PicOptions::Afficher() {
    if (!Unique) {
        creer(true);
        return;
    }
    Unique->show();
    Unique->raise();
    Unique->activateWindow();
}

bool Frm_PicOptions::envoyerConfirme(const QString& ligne) {
    QPointer<frm_Analyse_Bas_Niveau> F(frm_Analyse_Bas_Niveau::Instance());
    if (!F || Attente::Fin_Programme) return false;
    QPointer<Frm_PicOptions> moi(this);
    const int ack = F->EnvoyerConfirme(ligne + Texte::CRLF);
    // The wait processed events: this window may have been closed by its frame, or the main
    // window gone at the end of the program.
    return ack == 1 && moi && !moi->Decharge && F && !Attente::Fin_Programme;
}

QString Frm_PicOptions::reponse() {
    frm_Analyse_Bas_Niveau* F = frm_Analyse_Bas_Niveau::Instance();
    return F ? F->Text5->texte() : QString();
}

void Frm_PicOptions::Form_Load() {
    Sequence sequence(this, &Occupe);
    if (!envoyerConfirme(Ligne_Adresse)) return;

    // The two option bytes, one check box per bit; an answer without the marker leaves the boxes.
    for (std::array<QCheckBox*, 8>* cases : {&Check1, &Check2}) {
        if (!envoyerConfirme(Ligne_Lecture)) return;
        const QString r = reponse();
        if (r.mid(Position_Marque, 2) == Marque_Valide) {
            const quint64 octet = Texte::valHex(r.mid(Position_Octet, 2));
            for (int i = 0; i < 8; ++i)
                (*cases)[i]->setChecked(((octet >> i) & 1) != 0);
        }
    }

    // The pointers, high byte then low byte: the two characters of each answer are taken as
    // they are, so a short answer gives a short field. A field changes only once both of its
    // halves came, so it never shows half of one pointer beside half of the default.
    for (QLineEdit* champ : {Text1, Text2}) {
        QString texte;
        for (int moitie = 0; moitie < 2; ++moitie) {
            if (!envoyerConfirme(Ligne_Lecture)) return;
            texte += reponse().mid(Position_Octet, 2);
        }
        champ->setText(texte);
    }
}

void Frm_PicOptions::Command1_Click() {
    if (Occupe) return;
    Sequence sequence(this, &Occupe);

    auto octet = [](const std::array<QCheckBox*, 8>& cases) {
        int valeur = 0;
        for (int i = 0; i < 8; ++i)
            if (cases[i]->isChecked()) valeur |= 1 << i;
        return valeur;
    };
    // Each byte is taken from the window just before its line goes, in the robot's order.
    auto pointeur = [](const QLineEdit* champ) {
        return Texte::adresseHex(Texte::valHexBrut(champ->text()));
    };
    if (!envoyerConfirme(Ligne_Adresse)) return;
    for (const std::array<QCheckBox*, 8>* cases : {&Check1, &Check2})
        if (!envoyerConfirme(Debut_Ecriture + Texte::octetHex(octet(*cases)))) return;
    for (const QLineEdit* champ : {Text1, Text2}) {
        const QString p = pointeur(champ);
        if (!envoyerConfirme(Debut_Ecriture + p.left(2)) || !envoyerConfirme(Debut_Ecriture + p.right(2)))
            return;
    }

    hide();
    if (frm_Analyse_Bas_Niveau* F = frm_Analyse_Bas_Niveau::Instance()) F->Check5->setChecked(false);
}

void Frm_PicOptions::closeEvent(QCloseEvent* e) {
    // Unloading: "Pic Options" follows the window. The window is deleted once the events
    // come round again, which may be after a wait of its own has returned: that wait sees
    // Decharge and goes no further, and the next tick builds a new window.
    Decharge = true;
    if (Unique == this) Unique = nullptr;
    if (frm_Analyse_Bas_Niveau* F = frm_Analyse_Bas_Niveau::Instance()) F->Check5->setChecked(false);
    e->accept();
}
