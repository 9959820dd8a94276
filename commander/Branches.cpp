// The sensor frames of the Instant Commander: tie a sensor to a label of the compiled program.
#include "frm_ICMD.h"

#include "frm_Analyse_Bas_Niveau.h"

void frm_ICMD::connecterBranches() {}

void frm_ICMD::Command10_Click(int) {}
