// The "EEPROM (24C256)" frame of the Instant Commander: set, step, read and write the robot's
// EEPROM address and bytes; the loader uses the same operations.
#include "frm_ICMD.h"

#include "Texte.h"
#include "frm_Analyse_Bas_Niveau.h"

void frm_ICMD::connecterEeprom() {
    connect(Command19, &QPushButton::clicked, this, &frm_ICMD::Command19_Click);
    connect(Command20, &QPushButton::clicked, this, &frm_ICMD::Command20_Click);
    connect(Command17, &QPushButton::clicked, this, &frm_ICMD::Command17_Click);
    connect(Command21, &QPushButton::clicked, this, &frm_ICMD::Command21_Click);
    connect(Command22, &QPushButton::clicked, this, &frm_ICMD::Command22_Click);
    connect(Command23, &QPushButton::clicked, this, &frm_ICMD::Command23_Click);
    connect(Command24, &QPushButton::clicked, this, &frm_ICMD::Command24_Click);
    connect(Command18, &QPushButton::clicked, this, &frm_ICMD::Command18_Click);
    connect(Command16, &QPushButton::clicked, this, &frm_ICMD::Command16_Click);
}

void frm_ICMD::Command19_Click() {}
void frm_ICMD::Command20_Click() {}
void frm_ICMD::Command17_Click() {}
void frm_ICMD::Command21_Click() {}
void frm_ICMD::Command22_Click() {}
void frm_ICMD::Command23_Click() { Envoyer(QStringLiteral("RU")); }
void frm_ICMD::Command24_Click() {}
void frm_ICMD::Command18_Click() {}
void frm_ICMD::Command16_Click() {}
