/*
 * Ties the object's lifetime to its window; stopping clears Run_Flag.
 */
#include "Automate.h"

#include "frm_Analyse_Bas_Niveau.h"

Automate::Automate(frm_Analyse_Bas_Niveau* fenetre) : QObject(fenetre), F(fenetre) {}

void Automate::Charger() {}

void Automate::Arret() {
    Run_Flag = 0;
}
