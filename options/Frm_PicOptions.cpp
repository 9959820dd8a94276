#include "options/Frm_PicOptions.h"

#include "interface/Controles.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "session/OptionsRobot.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QCloseEvent>
#include <QPointer>

using Interface::px;
using namespace Qt::Literals::StringLiterals;

namespace {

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

Frm_PicOptions::Frm_PicOptions(Session& session) : QWidget(nullptr), S(session) {
    FenetreUnique<Frm_PicOptions>::enregistrer(this);
    setObjectName(QStringLiteral("Frm_PicOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pic Options"));
    construire();
}

Frm_PicOptions::~Frm_PicOptions() {
    FenetreUnique<Frm_PicOptions>::oublier(this);
}

void Frm_PicOptions::construire() {
    resize(px(4680), px(3195));

    // Each option bit: its caption, then the box that shows the robot's value, on one line.
    static const char16_t* const Legendes[8] = {u"Auto Run", u"Echo PCx", u"Echo Code", u"Delai 1 ms",
                                                u"...",      u"...",      u"...",       u"..."};
    using Controles::Controle;
    QList<Controle> table;
    for (int i = 0; i < 8; ++i) {
        table += {&Check1[i], u"Check1(%1)"_s.arg(i), {}, QString::fromUtf16(Legendes[i]), 120, 120 + 240 * i,
                  i == 2 ? 1455 : 1215, 255};
        table += {&Check2[i], u"Check2(%1)"_s.arg(i), {}, u"option"_s, 1440, 120 + 240 * i, 1335, 195};
    }
    table += {
        {&Label1, u"Label1"_s, {}, u"Ptr Prog"_s, 120, 2160, 735, 255},
        {&Label2, u"Label2"_s, {}, u"Ptr Data"_s, 960, 2160, 735, 255},
        {&Text1, u"Text1"_s, {}, u"0100"_s, 120, 2400, 735, 285},
        {&Text2, u"Text2"_s, {}, u"0000"_s, 960, 2400, 735, 285},
        {&Command1, u"Command1"_s, {}, u"Envoie"_s, 360, 2760, 1335, 375},
    };
    Controles::construire(this, table);
    Interface::bordure(Label1);
    Interface::bordure(Label2);
    connect(Command1, &QPushButton::clicked, this, &Frm_PicOptions::Command1_Click);
}

Frm_PicOptions* Frm_PicOptions::charger(bool montrer) {
    QPointer<Frm_PicOptions> f = FenetreUnique<Frm_PicOptions>::Instance(true);
    if (!f) return nullptr;
    if (montrer) {
        f->show();
        f->raise();
        f->activateWindow();
    }
    f->Form_Load();
    // The user may have closed it during the load: it is gone then, or on its way.
    return f && !f->Decharge ? f.data() : nullptr;
}

Frm_PicOptions* Frm_PicOptions::Instance(bool creer) {
    if (Frm_PicOptions* f = FenetreUnique<Frm_PicOptions>::Instance(false)) return f;
    return creer ? charger(false) : nullptr;
}

void Frm_PicOptions::Afficher() {
    Frm_PicOptions* f = FenetreUnique<Frm_PicOptions>::Instance(false);
    if (!f) {
        charger(true);
        return;
    }
    f->show();
    f->raise();
    f->activateWindow();
}

bool Frm_PicOptions::Form_Load() {
    // The reads move the robot's pointer: they wait their turn like every sequence that does.
    std::unique_ptr<Exclusivite> jeton = S.reserver(u"Pic Options"_s);
    if (!jeton) {
        close();
        return false;
    }
    Sequence sequence(this, &Occupe);
    QPointer<Frm_PicOptions> moi(this);
    OptionsRobot& o = S.options();
    // The window fills as the answers come; a window closed meanwhile takes nothing more.
    const QMetaObject::Connection octets = connect(&o, &OptionsRobot::octetLu, this, [this](int rang, int v) {
        std::array<QCheckBox*, 8>& cases = rang == 0 ? Check1 : Check2;
        for (int i = 0; i < 8; ++i)
            cases[i]->setChecked(((v >> i) & 1) != 0);
    });
    const QMetaObject::Connection pointeurs =
        connect(&o, &OptionsRobot::pointeurLu, this,
                [this](int rang, const QString& texte) { (rang == 0 ? Text1 : Text2)->setText(texte); });
    const QMetaObject::Connection fermeture =
        connect(this, &Frm_PicOptions::caseADecocher, this, [e = jeton.get(), this] {
            if (Decharge) e->demanderArret(Exclusivite::Arret::Fermeture);
        });
    o.lire(*jeton);
    if (!moi) return false;
    disconnect(octets);
    disconnect(pointeurs);
    disconnect(fermeture);
    return true;
}

void Frm_PicOptions::Command1_Click() {
    if (Occupe) return;
    std::unique_ptr<Exclusivite> jeton = S.reserver(u"Envoie"_s);
    if (!jeton) return;
    Sequence sequence(this, &Occupe);
    auto octet = [](const std::array<QCheckBox*, 8>& cases) {
        int valeur = 0;
        for (int i = 0; i < 8; ++i)
            if (cases[i]->isChecked()) valeur |= 1 << i;
        return valeur;
    };
    QPointer<Frm_PicOptions> moi(this);
    const QMetaObject::Connection fermeture =
        connect(this, &Frm_PicOptions::caseADecocher, this, [e = jeton.get(), this] {
            if (Decharge) e->demanderArret(Exclusivite::Arret::Fermeture);
        });
    QString echec;
    const bool ecrit = S.options().ecrire(octet(Check1), octet(Check2), Text1->text(), Text2->text(), *jeton, &echec);
    if (!moi) return;
    disconnect(fermeture);
    if (!ecrit) {
        // The window stays, with "Pic Options" ticked: the user sees what was not written.
        if (!echec.isEmpty())
            S.signaler(u"« Envoie » inachevé : %1 ; les octets confirmés avant cette ligne restent écrits."_s.arg(
                           echec),
                       true);
        return;
    }
    S.signaler(u"Options écrites dans le robot."_s, false);
    hide();
    emit caseADecocher();
}

void Frm_PicOptions::closeEvent(QCloseEvent* e) {
    // Unloading: "Pic Options" follows the window. The window is deleted once the events
    // come round again, which may be after a wait of its own has returned: that wait sees
    // Decharge and goes no further, and the next tick builds a new window.
    Decharge = true;
    FenetreUnique<Frm_PicOptions>::oublier(this);
    emit caseADecocher();
    e->accept();
}
