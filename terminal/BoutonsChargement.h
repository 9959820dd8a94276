// The loader's buttons of the main window: "Load" (and "Annuler" while a load runs), "RUN_IN",
// "END", and the start address field that the Instant Commander's start-address button follows.
// The load itself runs on the session (compiler/chargeur/Chargement); this shows it. The window
// its sequences show themselves in, the Instant Commander, is the owner's to make and to wire.
#pragma once

#include "compiler/chargeur/Chargement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class frm_Analyse_Bas_Niveau;

class BoutonsChargement : public QObject {
    Q_OBJECT
public:
    explicit BoutonsChargement(frm_Analyse_Bas_Niveau* fenetre);

    void Command3_Click();  // "Load", or "Annuler" while a load runs
    void Command13_Click(); // "RUN_IN"
    void Command12_Click(); // "END"
    void Text7_Change();

    // The load of the code window; montrer = false keeps the Instant Commander hidden. Its pace
    // is the "Load rapide" box's (Check8 of "Extra Wins").
    BilanChargement Charger(bool montrer = true);
    // The box as the settings store remembers it; the user's clicks are said by rapideChoisi.
    void definirRapide(bool rapide);
    bool rapide() const;
    void Annuler() { Le_Chargement.Annuler(); }
    bool chargementEnCours() const { return Le_Chargement.chargementEnCours(); }
    Chargement& chargement() { return Le_Chargement; }

    // The sequences of these buttons. Each shows itself in the Instant Commander, which it holds
    // while it runs: closing that window meanwhile only hides it, and stops a load or a RUN_IN.
    enum class Sequence { Chargement, Lancement, Arret };
    // The window the running sequence shows itself in: Escape there cancels a load, as in the main
    // window.
    void definirFenetreSequence(QWidget* fenetre) { Fenetre_Sequence = fenetre; }

signals:
    void rapideChoisi(bool rapide);
    // A sequence begins (a load once it has passed its checks): its window is to be made if need
    // be, held, and for a load that shows itself (montrer) shown. Each is followed by its end.
    void sequenceCommence(BoutonsChargement::Sequence sequence, bool montrer);
    void sequenceFinie(BoutonsChargement::Sequence sequence);
    // The start address field changed: the start-address button of the Instant Commander follows.
    void adresseDepartChangee(const QString& texte);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montrerProgression(int ecrits, int total, const QString& adresse);

    frm_Analyse_Bas_Niveau* F;
    Chargement Le_Chargement;
    QPointer<QWidget> Fenetre_Sequence; // the window the running sequence shows itself in
    bool Montrer = true;
    bool Chargement_Montre = false;     // the running load began, and said so
    QString Legende_Command3;           // "Load"
};
