#include "terminal/BoutonsChargement.h"

#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString Comment_Annuler = u"Échap ou « Annuler » pour interrompre"_s;
const QString Legende_Rapide = u"Load rapide"_s;
const QString Bulle_Rapide =
    u"Chargement rapide : chaque étape part dès que le robot a confirmé la précédente, au lieu des "
    u"pauses de 100 ms ; mêmes vérifications et mêmes reprises. Décochée : le chargement d'origine, pour "
    u"les robots qui ont besoin de ses pauses."_s;
} // namespace

BoutonsChargement::BoutonsChargement(frm_Analyse_Bas_Niveau* fenetre)
    : QObject(fenetre), F(fenetre), Le_Chargement(fenetre->session(), fenetre->session().panneau(), this) {
    Legende_Command3 = F->Command3->text();
    // The last of the unused boxes of "Extra Wins", beside the loader's buttons; "close All"
    // leaves it as it is, so the pace chosen stays chosen.
    F->Check8->setText(Legende_Rapide);
    F->Check8->setToolTip(Bulle_Rapide);
    connect(F->Check8, &QCheckBox::clicked, this, &BoutonsChargement::rapideChoisi);
    connect(F->Command3, &QPushButton::clicked, this, &BoutonsChargement::Command3_Click);
    connect(F->Command13, &QPushButton::clicked, this, &BoutonsChargement::Command13_Click);
    connect(F->Command12, &QPushButton::clicked, this, &BoutonsChargement::Command12_Click);
    connect(F->Text7, &QLineEdit::textChanged, this, &BoutonsChargement::Text7_Change);
    connect(&Le_Chargement, &Chargement::progression, this, &BoutonsChargement::montrerProgression);
    connect(&Le_Chargement, &Chargement::debut, this, [this] {
        // The load shows the Instant Commander. Closing it during the load only hides it: the
        // load sees the request after its current wait, stops, and the window goes when the
        // load lets go.
        Chargement_Montre = true;
        emit sequenceCommence(Sequence::Chargement, Montrer);
        F->Command3->setText(u"Annuler"_s);
        qApp->installEventFilter(this);
    });
}

void BoutonsChargement::Command3_Click() {
    if (Le_Chargement.chargementEnCours()) {
        Le_Chargement.Annuler();
        return;
    }
    Charger(true);
}

bool BoutonsChargement::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && Le_Chargement.chargementEnCours() &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            QWidget* fenetre = w->window();
            if (fenetre == F || (Fenetre_Sequence && fenetre == Fenetre_Sequence.data())) {
                Le_Chargement.Annuler();
                return true;
            }
        }
    }
    return QObject::eventFilter(o, e);
}

void BoutonsChargement::montrerProgression(int ecrits, int total, const QString& adresse) {
    const QString sur = u"%1/%2"_s.arg(ecrits).arg(Texte::nombre(total, u"octet"_s, u"octets"_s));
    F->Signaler(u"Chargement : %1 %2, adresse %3 (%4)."_s.arg(sur, total <= 1 ? u"écrit"_s : u"écrits"_s,
                                                              adresse, Comment_Annuler));
}

void BoutonsChargement::definirRapide(bool rapide) {
    F->Check8->setChecked(rapide);
}

bool BoutonsChargement::rapide() const {
    return F->Check8->isChecked();
}

BilanChargement BoutonsChargement::Charger(bool montrer) {
    Montrer = montrer;
    Chargement_Montre = false;
    QPointer<BoutonsChargement> moi(this);
    const BilanChargement bilan =
        Le_Chargement.Charger(F->Text6->texte(), F->Text7->text(),
                              rapide() ? Chargement::Allure::Rapide : Chargement::Allure::Cadencee);
    if (!moi) return bilan;
    qApp->removeEventFilter(this);
    F->Command3->setText(Legende_Command3);
    if (Chargement_Montre) {
        Chargement_Montre = false;
        emit sequenceFinie(Sequence::Chargement);
    }
    Fenetre_Sequence = nullptr;
    return bilan;
}

void BoutonsChargement::Command13_Click() {
    // RUN_IN holds the Instant Commander as a load does: closed meanwhile, the window is only
    // hidden, and RUN_IN stops before its "RU". Its address box shows the start address.
    QPointer<BoutonsChargement> moi(this);
    emit sequenceCommence(Sequence::Lancement, false);
    Le_Chargement.Lancer(F->Text7->text(), nullptr);
    if (moi) emit sequenceFinie(Sequence::Lancement);
}

void BoutonsChargement::Command12_Click() {
    // The stop lines all go out even when the Instant Commander is closed meanwhile: it is only
    // hidden until they are sent. During a load, the load ends first and says where.
    QPointer<BoutonsChargement> moi(this);
    emit sequenceCommence(Sequence::Arret, false);
    Le_Chargement.Arreter();
    if (moi) emit sequenceFinie(Sequence::Arret);
}

void BoutonsChargement::Text7_Change() {
    emit adresseDepartChangee(F->Text7->text());
}
