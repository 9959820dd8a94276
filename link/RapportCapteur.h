// Reading the robot's "CAPTEUR" sensor report out of the receive zone.
#pragma once

#include <QString>

namespace RapportCapteur {

struct Analyse {
    qsizetype p = -1;     // position of the "C", counted from 1; -1 when there is no report
    bool complet = false; // the byte and at least one more character have arrived
    int octet = 0;        // the sensor byte, when complete
};

// The first report of the zone, looked for from position depuis (counted from 0) on.
Analyse Chercher(const QString& zone, qsizetype depuis = 0);
// The zone with the seven letters at p and the character after them replaced by "Capteur",
// so the same report is not found again.
QString Reecrire(const QString& zone, qsizetype p);
// What that rewrite replaces, counted from the "C", and what it puts there.
constexpr qsizetype Longueur_Reecrite = 8;
inline constexpr char16_t Mot_Reecrit[] = u"Capteur";

// Bits of the sensor byte and what they show.
constexpr int Bit_Radar_Gauche = 128;
constexpr int Bit_Radar_Droit = 64;
constexpr int Bit_Bordure_Gauche = 32;
constexpr int Bit_Bordure_Droit = 16;
constexpr int Bit_Choc = 8;

} // namespace RapportCapteur
