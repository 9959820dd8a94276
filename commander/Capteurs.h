// The sensor-report step the receive tick runs at the end of every tick.
#pragma once

namespace Capteurs {

// Looks for a "CAPTEUR" report in the receive zone, shows its bits on the Instant Commander,
// pauses on a cleared bit 8 and rewrites the word so the report is handled once.
void Etape();

// True while a report waits in its bit-8 pause (ticks then leave the zone alone).
bool EnPause();

} // namespace Capteurs
