// The loader: writes the code window into the robot's EEPROM, starts and stops the program.
#pragma once

#include <QObject>

class frm_Analyse_Bas_Niveau;

class Chargeur : public QObject {
    Q_OBJECT
public:
    explicit Chargeur(frm_Analyse_Bas_Niveau* fenetre);

private:
    frm_Analyse_Bas_Niveau* F;
};
