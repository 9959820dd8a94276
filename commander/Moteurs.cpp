// The motor area of the Instant Commander: fixed motor commands, run, stop, fire, and the two
// speed bars coupled through the direction bar.
#include "frm_ICMD.h"

#include "frm_Analyse_Bas_Niveau.h"

void frm_ICMD::connecterMoteurs() {
    for (QPushButton* b : {Command1, Command2, Command3, Command11, Command12, Command13, Command14, Command15})
        connect(b, &QPushButton::clicked, this, [this, b] { Envoyer(b->text()); });
}

void frm_ICMD::ChargerMoteurs() {}

void frm_ICMD::CalculMot() {}
