// The "Automate" frame of the main window: seven script slots, their store, and the run of a
// script on the PC, line by line, against the robot.
#pragma once

#include "automaton/Script.h"

#include <QObject>
#include <QString>
#include <array>

class frm_Analyse_Bas_Niveau;

class Automate : public QObject {
    Q_OBJECT
public:
    // Wires the frame's controls, which the main window has built, and starts the light refresh.
    explicit Automate(frm_Analyse_Bas_Niveau* fenetre);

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

    // A run keeps at most this many returns pending, and positions fit 16 bits.
    static constexpr int Profondeur_Max = 11;
    static constexpr int Longueur_Max = 32767;

    // Messages shown in the send zone when a run stops on a fault of the script.
    static QString MessageTropDAppels();
    static QString MessageRetourSansAppel();
    static QString MessageTropLong(int longueur);
    static QString MessageBitInvalide(const QString& ligne);

    std::array<QString, 7> Prog_Text; // slot n at index n - 1
    qint16 Run_Flag = 0;
    std::array<qint16, Profondeur_Max> Ret_Stack{}; // the LF ending each pending GOSUB line
    qint16 Ret_Depth = 0;
    qint16 Port_Val = 0; // kept from one run to the next

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Text4_Change();
    void afficherBoutons(bool visibles);
    void finDeRun();
    // One step or pause of the run. False when the run must be left at once without touching
    // anything: the window is gone, the program ends, or another run was started meanwhile.
    bool attendre(int Temps, quint32 numero);
    void arreterSurFaute(const QString& message);
    int attenteEtape() const;

    frm_Analyse_Bas_Niveau* F;
    QObject* Editeur = nullptr; // Text3, whose typed keys the filter sees
    bool Renvoi_Touche = false; // a key event sent again by the editor's filter
    quint32 Numero_Run = 0;     // grows at each start, so an older run left nested below knows it
};
