// The sensor-report step the receive tick runs at the end of every tick.
#pragma once

namespace Capteurs {
void Etape();
}
