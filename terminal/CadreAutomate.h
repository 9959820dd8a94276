// The "Automate" frame of the main window: seven script slots, their store file, the lights, and
// the window side of a script's run (the run itself is the automaton's Interpreteur).
#pragma once

#include "automaton/Interpreteur.h"
#include "automaton/Magasin.h"

#include <QObject>
#include <QString>
#include <array>

class frm_Analyse_Bas_Niveau;

class CadreAutomate : public QObject, public VueAutomate {
    Q_OBJECT
public:
    // Wires the frame's controls, which the main window has built, and starts the light refresh.
    explicit CadreAutomate(frm_Analyse_Bas_Niveau* fenetre);

    void Charger(); // load the store as the main window opens
    void Arret();   // the stop steps of a run

    // Click handlers and the light refresh.
    void Cmd_prog_Click(int Index);
    void Com_mem_Click(int Index);
    void Command10_Click(); // "Sauve"
    void Command7_Click();  // "COM" / "CMD"
    void Command9_Click();  // "Aide"
    void Command8_Click();  // "RUN" / "STOP"
    void Timer2_Timer();
    void GetLabs();

    // The store file of the seven slots (the command line's, or the per-user default).
    void definirCheminMagasin(const QString& chemin) { Chemin_Magasin = chemin; }
    const QString& cheminMagasin() const { return Chemin_Magasin; }

    std::array<QString, 7> Prog_Text; // slot n at index n - 1
    // The slots as the store file held them when this window last read or wrote it, and what the
    // file held then: "Sauve" tells by them whether another window wrote it since, and which
    // slots each side changed.
    std::array<QString, 7> Prog_Lu;
    QByteArray Empreinte_Lue;
    Interpreteur* Execution = nullptr; // the run of the editor's script

    // VueAutomate
    QString texteEditeur() const override;
    QString texteStepMs() const override;
    void selectionnerLigne(int debut, int longueur) override;
    void focusEditeur() override;
    void etatRun(Etat etat) override;

signals:
    // "Aide": the help window, which the owner makes.
    void aideDemandee();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Text4_Change();
    void afficherBoutons(bool visibles);
    // The slots become what the file holds now; each that received content turns green.
    void prendreDuFichier(const ContenuMagasin& c);
    // Writes these slots; on success they are this window's, and its last reading.
    bool ecrireMagasin(const std::array<QString, 7>& programmes);

    frm_Analyse_Bas_Niveau* F;
    QObject* Editeur = nullptr; // Text3, whose typed keys the filter sees
    bool Renvoi_Touche = false; // a key event sent again by the editor's filter
    QString Chemin_Magasin;
};
