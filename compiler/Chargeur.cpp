#include "Chargeur.h"

#include "frm_Analyse_Bas_Niveau.h"

Chargeur::Chargeur(frm_Analyse_Bas_Niveau* fenetre) : QObject(fenetre), F(fenetre) {}
