#include "terminal/CadreAutomate.h"

#include "automaton/Magasin.h"
#include "automaton/Script.h"
#include "interface/Interface.h"
#include "session/Session.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

using namespace Interface;
using namespace Qt::Literals::StringLiterals;

namespace {

// "Sauve" given up at a question: the file stays as it is.
const QString Sauve_Annule =
    QStringLiteral("« Sauve » annulé : le fichier des programmes n'a pas été modifié.");

} // namespace

CadreAutomate::CadreAutomate(frm_Analyse_Bas_Niveau* fenetre)
    : QObject(fenetre), F(fenetre), Chemin_Magasin(Magasin::CheminParDefaut()) {
    Execution = new Interpreteur(F->session(), *this, this);
    setObjectName(QStringLiteral("automate"));
    for (int i = 0; i < 7; ++i) {
        connect(F->Cmd_prog[i], &QPushButton::clicked, this, [this, i] { Cmd_prog_Click(i); });
        connect(F->Com_mem[i], &QPushButton::clicked, this, [this, i] { Com_mem_Click(i); });
    }
    connect(F->Command10, &QPushButton::clicked, this, &CadreAutomate::Command10_Click);
    connect(F->Command7, &QPushButton::clicked, this, &CadreAutomate::Command7_Click);
    connect(F->Command9, &QPushButton::clicked, this, &CadreAutomate::Command9_Click);
    connect(F->Command8, &QPushButton::clicked, this, &CadreAutomate::Command8_Click);
    connect(F->Timer2, &QTimer::timeout, this, &CadreAutomate::Timer2_Timer);
    connect(F->Text4, &QLineEdit::textChanged, this, &CadreAutomate::Text4_Change);
    Editeur = F->Text3;
    Editeur->installEventFilter(this);
    // The light refresh runs once, a second after the window is created.
    F->Timer2->setInterval(1000);
    F->Timer2->start();
}

// ---------------------------------------------------------------- store and slots

void CadreAutomate::Charger() {
    for (QString& t : Prog_Text)
        t.clear();
    Prog_Lu = Prog_Text;
    Empreinte_Lue = Magasin::EmpreinteAbsent();
    const QString chemin = Chemin_Magasin;
    // No file yet is the ordinary first start: the slots are simply empty.
    if (Magasin::Existe(chemin)) {
        QString erreur;
        const ContenuMagasin c = Magasin::Lire(chemin, &erreur);
        // The port steps that follow the load write the status line too: the file's problem is
        // shown after them, so it stays in sight.
        if (!erreur.isEmpty()) QTimer::singleShot(0, F, [f = F, erreur] { f->Signaler(erreur, false); });
        prendreDuFichier(c);
    }
    afficherBoutons(F->Command7->text() == QLatin1String("CMD"));
}

void CadreAutomate::prendreDuFichier(const ContenuMagasin& c) {
    for (int i = 0; i < 7; ++i) {
        Prog_Text[i] = c.Prog_Text[i];
        if (c.recu[i]) {
            definirFond(F->Lab_Voyant[i], Vert);
            F->Lab_Voyant[i]->repaint();
        }
    }
    Prog_Lu = Prog_Text;
    Empreinte_Lue = c.empreinte;
}

bool CadreAutomate::ecrireMagasin(const std::array<QString, 7>& programmes) {
    F->session().suspendreReception();
    F->Timer2->stop();
    QString erreur;
    const bool ecrit = Magasin::Ecrire(Chemin_Magasin, programmes, &erreur);
    if (ecrit) {
        Prog_Text = programmes;
        Prog_Lu = programmes;
        Empreinte_Lue = Magasin::Empreinte(programmes);
        definirFond(F->Label10, Vert);
    }
    // The receive tick goes on (it sleeps again by itself when the line is quiet).
    F->session().reprendreReception();
    if (!ecrit) {
        // The old file is still there as it was, and the save light stays red: nothing is saved.
        F->Signaler(erreur, false);
        QMessageBox::warning(F, QStringLiteral("Sauvegarde des programmes"), erreur);
    }
    return ecrit;
}

void CadreAutomate::afficherBoutons(bool visibles) {
    for (int i = 0; i < 7; ++i) {
        F->Cmd_prog[i]->setVisible(visibles);
        F->Com_mem[i]->setVisible(visibles);
    }
    F->Command8->setVisible(visibles);
    F->Command9->setVisible(visibles);
}

void CadreAutomate::Cmd_prog_Click(int Index) {
    Arret();
    F->Text3->definirTexte(Prog_Text[Index], true);
}

void CadreAutomate::Com_mem_Click(int Index) {
    Arret();
    Prog_Text[Index] = F->Text3->texte();
    definirFond(F->Lab_Voyant[Index], Sarcelle);
    F->Lab_Voyant[Index]->repaint();
    F->Timer2->start(1000); // a refresh already pending starts its second again
    definirFond(F->Label10, Rouge);
}

void CadreAutomate::Timer2_Timer() {
    F->Timer2->stop(); // once for each start
    for (int i = 0; i < 7; ++i)
        if (!Prog_Text[i].isEmpty()) {
            definirFond(F->Lab_Voyant[i], Vert);
            F->Lab_Voyant[i]->repaint();
        }
}

void CadreAutomate::Command10_Click() {
    Arret();
    QPointer<CadreAutomate> moi(this);
    const QString titre = QStringLiteral("Sauvegarde des programmes");
    // Another window on the same file may have saved since this one read it: its work is never
    // written over in silence. The receive path goes on while the question is open.
    const Magasin::Releve releve = Magasin::Relire(Chemin_Magasin, Empreinte_Lue);
    if (releve.change && releve.lisible && !releve.contenu.sansProgramme) {
        const EcartsMagasin ecarts = Magasin::Comparer(Prog_Lu, Prog_Text, releve.contenu.Prog_Text);
        QMessageBox boite(QMessageBox::Warning, titre, Magasin::QuestionChangement(Chemin_Magasin, ecarts),
                          QMessageBox::NoButton, F);
        boite.setObjectName(QStringLiteral("changementMagasin"));
        boite.setStandardButtons(QMessageBox::Save | QMessageBox::Reset | QMessageBox::SaveAll |
                                 QMessageBox::Cancel);
        boite.button(QMessageBox::Save)->setText(QStringLiteral("Enregistrer mes modifications"));
        boite.button(QMessageBox::Reset)->setText(QStringLiteral("Recharger le fichier"));
        boite.button(QMessageBox::SaveAll)->setText(QStringLiteral("Remplacer le fichier"));
        boite.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
        boite.setDefaultButton(QMessageBox::Save);
        boite.setEscapeButton(QMessageBox::Cancel);
        boite.exec();
        if (!moi) return; // the window went while the question was open
        const QMessageBox::StandardButton choix = boite.standardButton(boite.clickedButton());
        if (choix == QMessageBox::Save) {
            const std::array<QString, 7> fusion =
                Magasin::Fusionner(Prog_Lu, Prog_Text, releve.contenu.Prog_Text);
            if (!ecrireMagasin(fusion)) return;
            // What came from the other window is this window's now.
            for (int i = 0; i < 7; ++i)
                if (!ecarts.ici[i] && releve.contenu.recu[i]) {
                    definirFond(F->Lab_Voyant[i], Vert);
                    F->Lab_Voyant[i]->repaint();
                }
            F->Signaler(QStringLiteral("Programmes enregistrés : les modifications faites ici, et les autres "
                                       "programmes tels que le fichier les contenait."),
                        false);
        } else if (choix == QMessageBox::Reset) {
            prendreDuFichier(releve.contenu);
            definirFond(F->Label10, Vert);
            F->Signaler(QStringLiteral("Programmes rechargés du fichier : les modifications faites ici sont "
                                       "abandonnées."),
                        false);
        } else if (choix == QMessageBox::SaveAll)
            ecrireMagasin(Prog_Text);
        else
            F->Signaler(Sauve_Annule, false);
        return;
    }
    // A file whose lines filled no slot (or that could not be read) is replaced only once the
    // user says so.
    const QString question = Magasin::AvantDeRemplacer(Chemin_Magasin);
    if (!question.isEmpty()) {
        const auto reponse =
            QMessageBox::question(F, titre, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (!moi) return;
        if (reponse != QMessageBox::Yes) {
            F->Signaler(Sauve_Annule, false);
            return;
        }
    }
    ecrireMagasin(Prog_Text);
}

void CadreAutomate::Command7_Click() {
    const bool montrer = F->Command7->text() != QLatin1String("CMD");
    F->Command7->setText(montrer ? QStringLiteral("CMD") : QStringLiteral("COM"));
    afficherBoutons(montrer);
    F->Text3->setVisible(montrer);
    F->Frame2->setVisible(montrer);
    // The button sits over the frame's corner and must stay on top of it.
    if (montrer) F->Command7->raise();
}

void CadreAutomate::Command9_Click() {
    emit aideDemandee();
}

// ---------------------------------------------------------------- input filters

bool CadreAutomate::eventFilter(QObject* o, QEvent* e) {
    // Only the editor's pointer is compared: the filter also sees the editor's last events while
    // the main window is being destroyed.
    if (e->type() == QEvent::KeyPress && o == Editeur && !Renvoi_Touche) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Only a printable character is moved down: Delete (127) and the other control codes
        // keep their own meaning.
        if (t.size() == 1 && t[0].isPrint()) {
            const QChar r = Script::FiltreTouche(t[0]);
            if (r != t[0]) {
                // The editor types the replacement itself, so the caret, a selection and the
                // text state behave exactly as for the key typed.
                QKeyEvent copie(QEvent::KeyPress, k->key(), k->modifiers(), QString(r), k->isAutoRepeat(),
                                ushort(k->count()));
                Renvoi_Touche = true;
                QCoreApplication::sendEvent(Editeur, &copie);
                Renvoi_Touche = false;
                return true;
            }
        }
    }
    return QObject::eventFilter(o, e);
}

void CadreAutomate::Text4_Change() {
    QString t = F->Text4->text();
    if (Script::FiltreStepMs(t)) F->Text4->setText(t);
}

// ---------------------------------------------------------------- the run

void CadreAutomate::Arret() {
    Execution->Arret();
}

void CadreAutomate::Command8_Click() {
    Execution->Command8_Click();
}

void CadreAutomate::GetLabs() {
    Execution->AutoEtiquettes.GetLabs(F->Text3->texte());
}

QString CadreAutomate::texteEditeur() const {
    return F->Text3->texte();
}

QString CadreAutomate::texteStepMs() const {
    return F->Text4->text();
}

void CadreAutomate::selectionnerLigne(int debut, int longueur) {
    F->Text3->selectionner(debut, longueur);
    F->Text3->repaint();
}

void CadreAutomate::focusEditeur() {
    if (F->Text3->isVisible()) F->Text3->setFocus();
}

void CadreAutomate::etatRun(Etat etat) {
    F->Command8->setText(etat == Etat::Arrete ? u"RUN"_s : u"STOP"_s);
    definirFond(F->Label12, etat == Etat::Arrete ? Rouge : etat == Etat::Etiquettes ? Bleu : Vert);
    F->Label12->repaint();
}
