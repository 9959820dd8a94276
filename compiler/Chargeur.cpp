#include "compiler/Chargeur.h"

#include "commander/frm_ICMD.h"
#include "link/Attente.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

QString octets(int n) {
    return n <= 1 ? u"%1 octet"_s.arg(n) : u"%1 octets"_s.arg(n);
}

// The first few failing addresses, enough to know where to look.
QString premieres(const QStringList& adresses) {
    QString t = adresses.mid(0, Chargeur::Adresses_Citees).join(u", "_s);
    if (adresses.size() > Chargeur::Adresses_Citees) t += u", …"_s;
    return t;
}

const QString Comment_Annuler = u"Échap ou « Annuler » pour interrompre"_s;

} // namespace

Chargeur::Chargeur(frm_Analyse_Bas_Niveau* fenetre) : QObject(fenetre), F(fenetre) {
    Legende_Command3 = F->Command3->text();
    connect(F->Command3, &QPushButton::clicked, this, &Chargeur::Command3_Click);
    connect(F->Command13, &QPushButton::clicked, this, &Chargeur::Command13_Click);
    connect(F->Command12, &QPushButton::clicked, this, &Chargeur::Command12_Click);
    connect(F->Text7, &QLineEdit::textChanged, this, &Chargeur::Text7_Change);
}

Chargeur::~Chargeur() = default;

QString Chargeur::texteInitialCode() {
    return frm_Analyse_Bas_Niveau::Texte_Initial_Code;
}

bool Chargeur::pointeurConfirme(const QString& reception, const QString& boite, bool accepte) {
    const qsizetype p = reception.indexOf(u'(');
    const QString echo = p >= 0 ? reception.mid(p + 1, 4) : QString();
    static const QRegularExpression quatre(u"^[0-9A-Fa-f]{4}$"_s);
    if (!reception.contains(u"OK"_s) || !quatre.match(echo).hasMatch()) return accepte;
    // A 24C256 has fifteen address bits: the robot answers 7FF0 to FFF0.
    constexpr quint64 Masque = 0x7FFF;
    return (Texte::valHexBrut(echo) & Masque) == (Texte::valHexBrut(boite) & Masque);
}

bool Chargeur::adresseDepartValide(const QString& texte) {
    static const QRegularExpression quatre(u"^[0-9A-Fa-f]{4}$"_s);
    return quatre.match(texte).hasMatch();
}

QStringList Chargeur::octetsDuCode(const QString& code) {
    QStringList resultat;
    const qsizetype L = code.size();
    // Positions count from 1, as the code window's walk is described.
    auto mid = [&](qsizetype s, qsizetype n) { return code.mid(s - 1, n); };
    qsizetype s = 1;
    while (s <= L) {
        bool fin = false;
        while (mid(s, 2) == Texte::CRLF) {
            s += 2;
            if (s > L) {
                fin = true;
                break;
            }
        }
        if (fin) break;
        resultat << mid(s, 2);
        if (mid(s + 2, 1) == u" "_s) s += 2;
        s += 1;
    }
    return resultat;
}

// A second sequence started inside the waits of a load would mix its lines with the load's and
// leave bytes at the wrong addresses.
bool Chargeur::refuserSiOccupe(const QString& quoi) {
    if (Sequence == EnCours::Rien) return false;
    QString message;
    if (Sequence == EnCours::Chargement)
        message = u"Un chargement est en cours : %1 est refusé. Attendez sa fin ou interrompez-le "
                  u"(bouton « Annuler » ou touche Échap)."_s.arg(quoi);
    else
        message = u"%1 est refusé : « %2 » est en cours, attendez sa fin."_s.arg(
            quoi, Sequence == EnCours::Lancement ? u"RUN_IN"_s : u"END"_s);
    F->Signaler(message, true);
    return true;
}

// The compiler counted the label addresses from this field: a load elsewhere would break every jump.
bool Chargeur::verifierAdresseDepart(const QString& quoi) {
    const QString t = F->Text7->text();
    if (adresseDepartValide(t)) return true;
    F->Signaler(u"%1 refusé : l'adresse de départ « %2 » doit compter exactement quatre chiffres "
                u"hexadécimaux (par exemple 0100)."_s.arg(quoi, t),
                true);
    return false;
}

void Chargeur::Command3_Click() {
    if (Sequence == EnCours::Chargement) {
        Annuler();
        return;
    }
    Charger(true);
}

void Chargeur::Annuler() {
    if (Sequence != EnCours::Chargement) return;
    Annulation_Demandee = true;
    F->Signaler(u"Annulation demandée : le chargement s'arrête après l'octet en cours."_s);
}

bool Chargeur::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && Sequence == EnCours::Chargement &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            QWidget* fenetre = w->window();
            if (fenetre == F || fenetre == frm_ICMD::Instance(false)) {
                Annuler();
                return true;
            }
        }
    }
    return QObject::eventFilter(o, e);
}

void Chargeur::montrerProgression(frm_ICMD* icmd, int ecrits, int total) {
    const QString adresse = icmd ? icmd->Text3->text() : QString();
    if (icmd)
        icmd->setWindowTitle(u"%1 — chargement %2/%3 octets, adresse %4"_s.arg(Titre_ICMD)
                                 .arg(ecrits)
                                 .arg(total)
                                 .arg(adresse));
    F->Signaler(u"Chargement : %1/%2 octets écrits, adresse %3 (%4)."_s.arg(ecrits).arg(total).arg(
        adresse, Comment_Annuler));
    emit progression(ecrits, total, adresse);
}

BilanChargement Chargeur::Charger(bool montrer) {
    BilanChargement bilan;
    if (refuserSiOccupe(u"« Load »"_s)) {
        bilan.refuse = true;
        return bilan;
    }
    const QString code = F->Text6->texte();
    if (code == texteInitialCode()) {
        bilan.refuse = true;
        bilan.message = u"Rien à charger : la fenêtre de code ne contient pas de code compilé. "
                        u"Compilez d'abord le programme (bouton « Compile »)."_s;
        F->Signaler(bilan.message, true);
        return bilan;
    }
    if (!verifierAdresseDepart(u"Chargement"_s)) {
        bilan.refuse = true;
        bilan.message = F->Etat->text();
        return bilan;
    }
    // With the port closed every byte would spend its whole attempt budget for nothing.
    if (!F->MSComm1->PortOpen()) {
        bilan.refuse = true;
        bilan.message = u"Chargement refusé : le port est fermé. Ouvrez-le d'abord (« &Analyse du Port COM » "
                        u"dans la fenêtre de paramètrage)."_s;
        F->Signaler(bilan.message, true);
        return bilan;
    }
    const QString depart = adresseDepart(F->Text7->text());
    const QStringList donnees = octetsDuCode(code);
    bilan.total = int(donnees.size());
    // The 24C256 holds 32 KiB: past 7FFF its address wraps onto the option bytes at 0000,
    // which a load must never overwrite by accident.
    const int fin = int(Texte::valHexBrut(depart)) + bilan.total;
    if (fin > Taille_Eeprom) {
        bilan.refuse = true;
        bilan.message = u"Chargement refusé : %1 octets à partir de %2 dépassent la fin de l'EEPROM (7FFF) "
                        u"de %3 octets."_s.arg(bilan.total)
                            .arg(depart)
                            .arg(fin - Taille_Eeprom);
        F->Signaler(bilan.message, true);
        return bilan;
    }

    QPointer<Chargeur> moi(this);
    QPointer<frm_ICMD> icmd = frm_ICMD::Instance();
    // Closing the Instant Commander during the load only hides it: the load sees the request
    // after its current wait, stops, and the window goes when the load lets go.
    frm_ICMD::Occupation garde(icmd);
    Sequence = EnCours::Chargement;
    Annulation_Demandee = false;
    qApp->installEventFilter(this);
    F->Command3->setText(u"Annuler"_s);
    Titre_ICMD = icmd->windowTitle();
    if (montrer) {
        icmd->show();
        icmd->raise();
    }
    // The user may close the Instant Commander inside any wait; the program may end. A link lost
    // meanwhile ends the load too: the lines went nowhere, and once the device is back the robot
    // has restarted at address 0000, where the next "+" and Write would land.
    const int pertes = F->MSComm1->pertes();
    auto arret = [&] {
        if (!moi) return true;
        if (!icmd || icmd->Fermeture_Demandee || Attente::Fin_Programme) {
            bilan.interrompu = true;
            return true;
        }
        if (F->MSComm1->pertes() != pertes) {
            bilan.liaisonPerdue = true;
            return true;
        }
        return false;
    };
    // After AdrL (or +) the receive zone holds the robot's answer to its last attempt, "AL hh(aaaa)"
    // with the robot's whole new address. AdrH is checked against the low byte, so it uses all its
    // attempts whenever the robot's old low byte differs from the box's, although the robot did
    // take the high byte; what matters to the load is where the pointer stands once AdrL is done.
    auto adresse = [&](void (frm_ICMD::*operation)()) {
        (icmd->*operation)();
        if (arret()) return false;
        if (!pointeurConfirme(F->Text5->texte(), icmd->Text3->text(), icmd->Dernier_Accepte) &&
            !bilan.adressesRefusees.contains(icmd->Text3->text()))
            bilan.adressesRefusees << icmd->Text3->text();
        return true;
    };
    auto pause = [&] {
        icmd->Delay(Pause_Etape_ms);
        return !arret();
    };

    icmd->Text3->setText(depart);
    icmd->Command19_Click();
    bool suite = !arret() && pause() && adresse(&frm_ICMD::Command20_Click) && pause();
    for (int i = 0; suite && i < bilan.total; ++i) {
        if (Annulation_Demandee) {
            bilan.annule = true;
            break;
        }
        icmd->Text4->setText(donnees[i]);
        const QString ici = icmd->Text3->text();
        montrerProgression(icmd, i, bilan.total);
        icmd->Command17_Click();
        if (arret()) break;
        ++bilan.ecrits;
        if (!icmd->Dernier_Accepte) bilan.sansEcho << ici;
        suite = pause() && adresse(&frm_ICMD::Command21_Click) && pause();
    }
    if (!moi) return bilan;
    if (!bilan.annule && !bilan.interrompu && Annulation_Demandee && bilan.ecrits < bilan.total)
        bilan.annule = true;
    // No byte follows the last "+": an unconfirmed address there leaves every byte right.
    if (bilan.total > 0 && bilan.ecrits == bilan.total && bilan.sansEcho.isEmpty() &&
        bilan.adressesRefusees.size() == 1 && icmd && bilan.adressesRefusees.last() == icmd->Text3->text())
        bilan.adresseFinaleNonConfirmee = bilan.adressesRefusees.takeLast();
    finir(bilan, icmd);
    return bilan;
}

void Chargeur::finir(BilanChargement& bilan, frm_ICMD* icmd) {
    Sequence = EnCours::Rien;
    Annulation_Demandee = false;
    qApp->removeEventFilter(this);
    F->Command3->setText(Legende_Command3);
    if (icmd) icmd->setWindowTitle(Titre_ICMD);
    if (Attente::Fin_Programme) {
        bilan.message = u"Chargement interrompu : le programme se termine."_s;
        return;
    }
    const QString arretA = Texte::adresseHex(Texte::valHexBrut(F->Text7->text()) + quint64(bilan.ecrits));
    QStringList erreurs;
    if (!bilan.sansEcho.isEmpty())
        erreurs << u"%1 sans écho du robot (%2)"_s.arg(octets(int(bilan.sansEcho.size())),
                                                       premieres(bilan.sansEcho));
    if (!bilan.adressesRefusees.isEmpty())
        erreurs << u"adresse non confirmée par le robot à %1"_s.arg(premieres(bilan.adressesRefusees));
    QString m;
    if (bilan.liaisonPerdue)
        m = u"Chargement interrompu : liaison perdue avec le robot avant l'adresse %1 (%2 sur %3 écrits). "
            u"Rechargez le programme une fois la liaison rétablie"_s.arg(arretA, octets(bilan.ecrits))
                .arg(bilan.total);
    else if (bilan.annule)
        m = u"Chargement annulé avant l'adresse %1 : %2 sur %3 écrits"_s.arg(arretA, octets(bilan.ecrits))
                .arg(bilan.total);
    else if (bilan.interrompu)
        m = u"Chargement interrompu : la fenêtre Instant Commander a été fermée avant l'adresse %1 (%2 sur %3 écrits)"_s
                .arg(arretA, octets(bilan.ecrits))
                .arg(bilan.total);
    else if (erreurs.isEmpty()) {
        m = u"Chargement terminé : %1"_s.arg(octets(bilan.total));
        if (!bilan.adresseFinaleNonConfirmee.isEmpty())
            m += u" (le robot n'a pas confirmé son adresse finale %1)"_s.arg(bilan.adresseFinaleNonConfirmee);
    } else
        m = u"Chargement terminé avec des erreurs : %1 envoyés"_s.arg(octets(bilan.ecrits));
    if (!erreurs.isEmpty()) m += u" ; "_s + erreurs.join(u" ; "_s);
    if (!bilan.reussi()) m += u"."_s;
    bilan.message = m;
    F->Signaler(m, !bilan.reussi());
}

void Chargeur::Command13_Click() {
    if (refuserSiOccupe(u"« RUN_IN »"_s) || !verifierAdresseDepart(u"« RUN_IN »"_s)) return;
    QPointer<Chargeur> moi(this);
    QPointer<frm_ICMD> icmd = frm_ICMD::Instance();
    frm_ICMD::Occupation garde(icmd);
    Sequence = EnCours::Lancement;
    auto arret = [&] { return !moi || !icmd || icmd->Fermeture_Demandee || Attente::Fin_Programme; };
    icmd->Text3->setText(adresseDepart(F->Text7->text()));
    bool suite = true, confirme = false;
    for (auto operation : {&frm_ICMD::Command19_Click, &frm_ICMD::Command20_Click}) {
        (icmd->*operation)();
        if (!arret()) {
            confirme = pointeurConfirme(F->Text5->texte(), icmd->Text3->text(), icmd->Dernier_Accepte);
            icmd->Delay(Pause_Etape_ms);
        }
        if (arret()) {
            suite = false;
            break;
        }
    }
    if (!moi) return;
    Sequence = EnCours::Rien;
    if (!suite) {
        if (!Attente::Fin_Programme)
            F->Signaler(
                u"« RUN_IN » interrompu : la fenêtre Instant Commander a été fermée ; le programme n'a "
                u"pas été lancé."_s,
                true);
        return;
    }
    icmd->Command23_Click();
    F->Signaler(
        confirme ? u"Programme lancé à l'adresse %1."_s.arg(icmd->Text3->text())
                 : u"« RU » envoyé, mais le robot n'a pas confirmé l'adresse %1."_s.arg(icmd->Text3->text()));
}

void Chargeur::Command12_Click() {
    if (refuserSiOccupe(u"« END »"_s)) return;
    QPointer<Chargeur> moi(this);
    QPointer<frm_ICMD> icmd = frm_ICMD::Instance();
    frm_ICMD::Occupation garde(icmd);
    Sequence = EnCours::Arret;
    // The stop lines all go out even when the Instant Commander is closed meanwhile: it is only
    // hidden until they are sent.
    for (int i = 0; i < Lignes_Arret && moi && !Attente::Fin_Programme; ++i) {
        F->Text1->definirTexte(u"S\r"_s);
        F->Command2_Click();
        if (!icmd) icmd = frm_ICMD::Instance();
        icmd->Delay(Pause_Etape_ms);
    }
    if (!moi) return;
    Sequence = EnCours::Rien;
    // The old END switched the wait timer off, which left a running script's step wait asleep for
    // ever; the timer is only stopped when no wait needs it.
    if (F->Fin_Attente) F->Timer3->stop();
}

// Only a window that exists follows the field: its Load copies the field when it is created.
void Chargeur::Text7_Change() {
    if (frm_ICMD* i = frm_ICMD::Instance(false)) i->Command18->setText(F->Text7->text());
}
