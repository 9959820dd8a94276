// The "Automate" frame of the main window: seven script slots, their store, and the run of a
// script on the PC.
#pragma once

#include <QObject>
#include <QString>
#include <array>

class frm_Analyse_Bas_Niveau;

class Automate : public QObject {
    Q_OBJECT
  public:
    explicit Automate(frm_Analyse_Bas_Niveau* fenetre);

    void Charger(); // load the store as the main window opens
    void Arret();   // the stop steps of a run

    std::array<QString, 7> Prog_Text;
    qint16 Run_Flag = 0;

  private:
    frm_Analyse_Bas_Niveau* F;
};
