#include "automaton/Interpreteur.h"

#include "automaton/Script.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

Interpreteur::Interpreteur(Session& session, VueAutomate& vue, QObject* parent)
    : QObject(parent), S(session), Vue(vue) {}

QString Interpreteur::MessageTropDAppels() {
    return u"Trop d'appels GOSUB imbriqués (%1 au plus) : arrêt."_s.arg(Profondeur_Max);
}

QString Interpreteur::MessageRetourSansAppel() {
    return u"RETURN sans GOSUB : arrêt."_s;
}

QString Interpreteur::MessageTropLong(int longueur) {
    return u"Programme trop long (%1 caractères, %2 au plus) : il n'est pas exécuté."_s.arg(longueur).arg(
        Longueur_Max);
}

QString Interpreteur::MessageBitInvalide(const QString& ligne) {
    return u"« %1 » : numéro de bit absent ou invalide (0 à 9), la ligne suivante est sautée."_s.arg(
        Texte::extrait(ligne, 20));
}

QString Interpreteur::MessageEtiquettesIgnorees(int nombre) {
    return nombre == 1
               ? u"Plus de %1 étiquettes : la dernière est ignorée."_s.arg(EtiquettesAutomate::Capacite)
               : u"Plus de %1 étiquettes : les %2 dernières sont ignorées."_s
                     .arg(EtiquettesAutomate::Capacite)
                     .arg(nombre);
}

QString Interpreteur::MessageDebut() {
    return u"Script en cours."_s;
}

QString Interpreteur::MessageFin(const QString& avertissement) {
    return avertissement.isEmpty() ? u"Script terminé."_s
                                   : u"Script terminé, après un avertissement. "_s + avertissement;
}

QString Interpreteur::MessageArret() {
    return u"Script arrêté (« STOP »)."_s;
}

void Interpreteur::Arret() {
    Run_Flag = 0;
    S.definirScriptEnCours(false);
    Vue.etatRun(VueAutomate::Etat::Arrete);
    S.Text1.vider(true);
}

void Interpreteur::finDeRun() {
    Vue.etatRun(VueAutomate::Etat::Arrete);
    Run_Flag = 0;
    S.definirScriptEnCours(false);
    S.signaler(MessageFin(Avertissement), false);
}

// A fault of the script itself ends the run as "STOP" would, and the status line says why. The
// send zone is left empty: a message there would go to the robot with the next "Envoyer".
void Interpreteur::arreterSurFaute(const QString& message) {
    Arret();
    S.signaler(message, false);
}

int Interpreteur::attenteEtape() const {
    return Script::DureeEtape(Vue.texteStepMs());
}

bool Interpreteur::attendre(int Temps, quint32 numero) {
    QPointer<Interpreteur> moi(this);
    S.sleep(Temps);
    if (!moi || S.Fin_Programme) return false;
    return numero == Numero_Run;
}

void Interpreteur::Command8_Click() {
    if (Run_Flag == 1) {
        Arret(); // the run notices the cleared flag before its next character
        S.signaler(MessageArret(), false);
        return;
    }
    if (S.occupee()) {
        // A sequence owns the robot's pointer: script lines would go out between its own.
        S.signaler(S.messageOccupee(u"« RUN »"_s), false);
        return;
    }
    const int L = int(Vue.texteEditeur().size());
    // Positions are 16-bit: a longer script would jump and return to wrong places.
    if (L > Longueur_Max) {
        S.signaler(MessageTropLong(L), false);
        return;
    }

    const quint32 numero = ++Numero_Run;
    Run_Flag = 1;
    S.definirScriptEnCours(true);
    Vue.etatRun(VueAutomate::Etat::Etiquettes);
    Ret_Depth = 0;
    AutoEtiquettes.GetLabs(Vue.texteEditeur());
    const bool etiquettesIgnorees = AutoEtiquettes.NbAutoLabsIgnorees > 0;
    Vue.etatRun(VueAutomate::Etat::EnCours);
    S.Text1.vider(true);
    Avertissement.clear();
    S.signaler(MessageDebut(), false);
    if (etiquettesIgnorees) {
        Avertissement = MessageEtiquettesIgnorees(AutoEtiquettes.NbAutoLabsIgnorees);
        S.signaler(Avertissement, false);
    }

    // Where a jump lands: the label line, just after the CR LF that ends the line before it.
    const auto cible = [this](const QString& nom) -> int {
        const EtiquettesAutomate& e = AutoEtiquettes;
        for (int k = 0; k < e.NbAutoLabs; ++k)
            if (e.AutoLabs[k] == nom) return e.AutoLabPos[k] + 2;
        return 0; // not found: the jump is not taken
    };

    QPointer<Interpreteur> moi(this);
    QString ligne;
    int p = 1;        // the next character to read, 1-based
    int debutSel = 1; // where the selection of the next line starts
    while (p <= L) {
        if (!moi) return;
        if (Run_Flag == 0 || numero != Numero_Run || S.Fin_Programme) {
            S.arreterMinuteurSleep();
            return;
        }
        // The editor is not locked: the character is read from its text as it is now.
        const QString texte = Vue.texteEditeur();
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
        Vue.selectionnerLigne(debut - 1, cr - debut + 1);
        debutSel = cr + 2;

        const GenreLigne genre = Script::Classer(ligne);
        switch (genre) {
        case GenreLigne::Commentaire:
            break;

        case GenreLigne::BitTest:
        case GenreLigne::BitTestInverse: {
            const int bit = Script::BitDuTest(ligne, genre);
            S.Text1.definir(ligne);
            bool sauter;
            if (bit < 0) {
                // A test that cannot be read never lets its guarded line run.
                sauter = true;
                Avertissement = MessageBitInvalide(ligne);
                S.signaler(Avertissement, false);
            } else {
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
            S.Text1.definir(ligne, true);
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
                arreterSurFaute(MessageRetourSansAppel());
                return;
            }
            --Ret_Depth;
            suivant = Ret_Stack[Ret_Depth] + 1;
            S.Text1.definir(ligne);
            if (!attendre(attenteEtape(), numero)) return;
            break;

        case GenreLigne::Saut: {
            S.Text1.definir(ligne, true);
            const QString nom = Script::NomCible(ligne, genre);
            if (!attendre(attenteEtape(), numero)) return;
            if (const int c = cible(nom)) suivant = c;
            break;
        }

        case GenreLigne::Fin:
            finDeRun();
            return;

        case GenreLigne::Pause:
            S.Text1.definir(ligne, true);
            if (!attendre(Script::DureePause(ligne), numero)) return;
            break;

        case GenreLigne::Effacer:
            S.Text5.vider(true);
            S.Text2.vider(true);
            S.Text1.vider(true);
            break;

        case GenreLigne::Etiquette:
            S.Text1.definir(ligne, true);
            Vue.focusEditeur();
            if (!attendre(attenteEtape(), numero)) return;
            break;

        case GenreLigne::Commande: {
            S.Text1.definir(ligne + Texte::CRLF, true);
            S.Text9.vider();
            S.Command2_Click();
            if (!attendre(attenteEtape(), numero)) return;
            // What the robot sent during the step is its answer to a port query.
            if (Script::EstRequetePort(ligne)) Port_Val = qint16(Script::ValeurPort(S.Text9.texte()));
            break;
        }
        }

        ligne.clear();
        p = suivant;
    }
    if (moi && Run_Flag == 1 && numero == Numero_Run) finDeRun();
}
