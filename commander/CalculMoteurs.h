// The arithmetic of the Instant Commander's speed bars and direction bar, without the window:
// what a mouse position gives, how one speed follows the other through the direction, and where
// the knobs and the cursor stand. The old panel's numbers are kept exactly (259 steps on a speed
// bar, 258 on the direction bar, single precision where it computed in single precision), so a
// given mouse position gives the same value as it always did.
#pragma once

#include <QtGlobal>

#include <cmath>

namespace CalculMoteurs {

inline constexpr float Pas_Barre = 259.0f;
inline constexpr float Pas_Direction = 258.0f;

// Nearest whole number, a half going to the even neighbour (the default rounding mode).
inline float arrondi(float v) {
    return std::nearbyint(v);
}
inline double arrondi(double v) {
    return std::nearbyint(v);
}
inline int borne(double v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

// The speed a speed bar gives at height Y (twips from its top) for its travel.
inline int valeurBarre(double Y, double course) {
    return borne(255.0 - double(arrondi(Pas_Barre / float(course) * float(Y))));
}

// The direction the direction bar gives at X (twips from its left edge) for its travel.
inline int valeurDirection(double X, double course) {
    return borne(double(arrondi(Pas_Direction / float(course) * float(X))));
}

// Which limit indicator a cut lights.
enum class Coupure {
    Aucune,
    Mot1Haut, // Label15: speed 1 cut to 255
    Mot1Bas,  // Label16: speed 1 cut to 0
    Mot2Haut, // Label14: speed 2 cut to 255
    Mot2Bas,  // Label17: speed 2 cut to 0
};

struct Resultat {
    qint16 Mot1;
    qint16 Mot2;
    Coupure coupure;
};

// One speed recomputed from the other through the direction: speed 2 from speed 1 when speed 2
// has not changed since the last calculation, speed 1 from speed 2 otherwise. A result of
// exactly 0 counts as cut.
inline Resultat calculer(qint16 Mot1, qint16 Mot2, qint16 Mot2Prec, qint16 Direction) {
    const double ratio = Direction == 0 ? 128.0 : std::abs(Direction - 128) / double(Direction);
    const bool versGauche = Direction <= 128;
    Resultat r{Mot1, Mot2, Coupure::Aucune};
    if (Mot2 == Mot2Prec) {
        double v = arrondi(versGauche ? Mot1 - ratio * Mot1 : Mot1 + 2 * ratio * Mot1);
        if (versGauche && v <= 0) {
            v = 0;
            r.coupure = Coupure::Mot2Bas;
        } else if (!versGauche && v > 255) {
            v = 255;
            r.coupure = Coupure::Mot2Haut;
        }
        r.Mot2 = qint16(v);
    } else {
        double v = arrondi(versGauche ? Mot2 + ratio * Mot2 : Mot2 - 2 * ratio * Mot2);
        if (versGauche && v > 255) {
            v = 255;
            r.coupure = Coupure::Mot1Haut;
        } else if (!versGauche && v <= 0) {
            v = 0;
            r.coupure = Coupure::Mot1Bas;
        }
        r.Mot1 = qint16(v);
    }
    return r;
}

// Where CalculMot places them, in twips from the bar's own corner, not rounded.
inline double positionCurseur(int Direction, double courseDirection) {
    return double(float(Direction) / (Pas_Direction / float(courseDirection)));
}
inline double positionBouton(int vitesse, double courseBarre) {
    return double(float(255 - vitesse) / (Pas_Direction / float(courseBarre)));
}
// Where the direction bar puts both knobs, from the first bar's travel, rounded.
inline double positionBoutonDirection(int vitesse, double courseBarre1) {
    const float k = Pas_Barre / float(courseBarre1);
    return double(arrondi(float(255 - vitesse) / k));
}

} // namespace CalculMoteurs
