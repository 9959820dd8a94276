// The run of a script on the PC: the "RUN" / "STOP" button and the run loop.
#include "automaton/Automate.h"
#include "interface/Interface.h"
#include "link/Attente.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QPointer>

using namespace Interface;

QString Automate::MessageTropDAppels() {
    return QStringLiteral("Trop d'appels GOSUB imbriqués (%1 au plus) : arrêt.").arg(Profondeur_Max);
}

QString Automate::MessageRetourSansAppel() {
    return QStringLiteral("RETURN sans GOSUB : arrêt.");
}

QString Automate::MessageTropLong(int longueur) {
    return QStringLiteral("Programme trop long (%1 caractères, %2 au plus) : il n'est pas exécuté.")
        .arg(longueur)
        .arg(Longueur_Max);
}

QString Automate::MessageBitInvalide(const QString& ligne) {
    return ligne +
           QStringLiteral(" : numéro de bit absent ou invalide (0 à 9), la ligne suivante est sautée.");
}

void Automate::Arret() {
    Run_Flag = 0;
    F->Command8->setText(QStringLiteral("RUN"));
    definirFond(F->Label12, Rouge);
    F->Label12->repaint();
    F->Text1->definirTexte(QString(), true);
}

void Automate::finDeRun() {
    F->Command8->setText(QStringLiteral("RUN"));
    definirFond(F->Label12, Rouge);
    F->Label12->repaint();
    Run_Flag = 0;
}

// A fault of the script itself ends the run as "STOP" would, and the send zone says why.
void Automate::arreterSurFaute(const QString& message) {
    Arret();
    F->Text1->definirTexte(message, true);
    F->Signaler(message, false);
}

int Automate::attenteEtape() const {
    return Script::DureeEtape(F->Text4->text());
}

bool Automate::attendre(int Temps, quint32 numero) {
    // The window (and this object with it) may be gone when the wait returns.
    QPointer<frm_Analyse_Bas_Niveau> fenetre(F);
    F->sleep(Temps);
    if (!fenetre || Attente::Fin_Programme) return false;
    return numero == Numero_Run;
}

void Automate::Command8_Click() {
    if (Run_Flag == 1) {
        Arret(); // the run notices the cleared flag before its next character
        return;
    }
    const int L = int(F->Text3->texte().size());
    // Positions are 16-bit: a longer script would jump and return to wrong places.
    if (L > Longueur_Max) {
        F->Text1->definirTexte(MessageTropLong(L), true);
        F->Signaler(MessageTropLong(L), false);
        return;
    }

    const quint32 numero = ++Numero_Run;
    Run_Flag = 1;
    F->Command8->setText(QStringLiteral("STOP"));
    definirFond(F->Label12, Bleu);
    F->Label12->repaint();
    Ret_Depth = 0;
    F->GetLabs();
    if (F->AutoEtiquettes.NbAutoLabsIgnorees > 0)
        F->Signaler(QStringLiteral("Plus de %1 étiquettes : les %2 dernières sont ignorées.")
                        .arg(EtiquettesAutomate::Capacite)
                        .arg(F->AutoEtiquettes.NbAutoLabsIgnorees),
                    false);
    definirFond(F->Label12, Vert);
    F->Label12->repaint();
    F->Text1->definirTexte(QString(), true);

    // Where a jump lands: the label line, just after the CR LF that ends the line before it.
    const auto cible = [this](const QString& nom) -> int {
        const EtiquettesAutomate& e = F->AutoEtiquettes;
        for (int k = 0; k < e.NbAutoLabs; ++k)
            if (e.AutoLabs[k] == nom) return e.AutoLabPos[k] + 2;
        return 0; // not found: the jump is not taken
    };

    QString ligne;
    int p = 1;        // the next character to read, 1-based
    int debutSel = 1; // where the selection of the next line starts
    while (p <= L) {
        if (Run_Flag == 0 || numero != Numero_Run || Attente::Fin_Programme) {
            // No other wait is pending when the flag is set: only then is the timer free to stop.
            if (F->Fin_Attente) F->Timer3->stop();
            return;
        }
        // The editor is not locked: the character is read from its text as it is now.
        const QString& texte = F->Text3->texte();
        if (p > texte.size()) {
            ++p;
            continue;
        }
        if (texte[p - 1] != u'\r') {
            ligne += texte[p - 1];
            ++p;
            continue;
        }

        const int cr = p;
        int suivant = cr + 2; // past the LF that follows the CR

        // The editor shows the line about to run, with any lines a jump or a skip passed over.
        int debut = debutSel;
        if (debut > cr) {
            const qsizetype lf = texte.lastIndexOf(u'\n', cr - 1);
            debut = lf < 0 ? 1 : int(lf) + 2;
        }
        F->Text3->selectionner(debut - 1, cr - debut + 1);
        F->Text3->repaint();
        debutSel = cr + 2;

        const GenreLigne genre = Script::Classer(ligne);
        switch (genre) {
        case GenreLigne::Commentaire:
            break;

        case GenreLigne::BitTest:
        case GenreLigne::BitTestInverse: {
            const int bit = Script::BitDuTest(ligne, genre);
            bool sauter;
            if (bit < 0) {
                // A test that cannot be read never lets its guarded line run.
                sauter = true;
                F->Text1->definirTexte(MessageBitInvalide(ligne));
                F->Signaler(MessageBitInvalide(ligne), false);
            } else {
                F->Text1->definirTexte(ligne);
                const int masque = 1 << bit;
                sauter =
                    genre == GenreLigne::BitTest ? (Port_Val & masque) == 0 : (Port_Val & masque) == masque;
            }
            if (sauter) {
                const qsizetype prochainCR = texte.indexOf(u'\r', cr);
                if (prochainCR < 0) {
                    finDeRun();
                    return;
                }
                suivant = int(prochainCR) + 3;
            }
            break;
        }

        case GenreLigne::Appel: {
            F->Text1->definirTexte(ligne, true);
            if (Ret_Depth >= Profondeur_Max) {
                arreterSurFaute(MessageTropDAppels());
                return;
            }
            Ret_Stack[Ret_Depth] = qint16(cr + 1);
            ++Ret_Depth;
            const QString nom = Script::NomCible(ligne, genre);
            if (!attendre(attenteEtape(), numero)) return;
            if (const int c = cible(nom)) suivant = c;
            break;
        }

        case GenreLigne::Retour:
            if (Ret_Depth <= 0) {
                F->Text1->definirTexte(ligne, true);
                arreterSurFaute(MessageRetourSansAppel());
                return;
            }
            --Ret_Depth;
            suivant = Ret_Stack[Ret_Depth] + 1;
            F->Text1->definirTexte(ligne);
            if (!attendre(attenteEtape(), numero)) return;
            break;

        case GenreLigne::Saut: {
            F->Text1->definirTexte(ligne, true);
            const QString nom = Script::NomCible(ligne, genre);
            if (!attendre(attenteEtape(), numero)) return;
            if (const int c = cible(nom)) suivant = c;
            break;
        }

        case GenreLigne::Fin:
            finDeRun();
            return;

        case GenreLigne::Pause:
            F->Text1->definirTexte(ligne, true);
            if (!attendre(Script::DureePause(ligne), numero)) return;
            break;

        case GenreLigne::Effacer:
            F->Text5->definirTexte(QString(), true);
            F->Text2->definirTexte(QString(), true);
            F->Text1->definirTexte(QString(), true);
            break;

        case GenreLigne::Etiquette:
            F->Text1->definirTexte(ligne, true);
            if (F->Text3->isVisible()) F->Text3->setFocus();
            if (!attendre(attenteEtape(), numero)) return;
            break;

        case GenreLigne::Commande: {
            F->Text1->definirTexte(ligne + Texte::CRLF, true);
            F->Text9->definirTexte(QString());
            F->Command2_Click();
            if (!attendre(attenteEtape(), numero)) return;
            // What the robot sent during the step is its answer to a port query.
            if (Script::EstRequetePort(ligne)) Port_Val = qint16(Script::ValeurPort(F->Text9->texte()));
            break;
        }
        }

        ligne.clear();
        p = suivant;
    }
    if (Run_Flag == 1 && numero == Numero_Run) finDeRun();
}
