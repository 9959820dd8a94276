#include "Capteurs.h"

namespace Capteurs {
void Etape() {}
} // namespace Capteurs
