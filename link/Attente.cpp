/*
 * Defines the wait state shared by every instantiation of Boucle().
 */
#include "link/Attente.h"

namespace Attente {
bool Fin_Programme = false;
int Profondeur = 0;
} // namespace Attente
