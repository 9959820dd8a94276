// The loader's buttons of the main window: "Load" (and "Annuler" while a load runs), "RUN_IN",
// "END", and the start address field that the Instant Commander's start-address button follows.
// The load itself runs on the session (compiler/Chargement); this shows it.
#pragma once

#include "commander/frm_ICMD.h"
#include "compiler/chargeur/Chargement.h"

#include <QObject>
#include <QPointer>

#include <memory>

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

signals:
    void rapideChoisi(bool rapide);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montrerProgression(int ecrits, int total, const QString& adresse);

    frm_Analyse_Bas_Niveau* F;
    Chargement Le_Chargement;
    QPointer<frm_ICMD> Icmd;  // the Instant Commander the running load shows
    std::unique_ptr<frm_ICMD::Occupation> Garde; // holds it while the load runs
    bool Montrer = true;
    QString Titre_ICMD;       // its caption before the load showed progress
    QString Legende_Command3; // "Load"
};
