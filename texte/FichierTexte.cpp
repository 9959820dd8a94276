/*
 * Builds the refusals and the size wording used when a file is not read.
 */
#include "texte/FichierTexte.h"

namespace FichierTexte {

Lecture refus(Etat etat, const QString& raison) {
    Lecture l;
    l.etat = etat;
    l.raison = raison;
    return l;
}

QString taille(qint64 octets) {
    constexpr qint64 Kio = 1024, Mio = 1024 * 1024;
    // Only exact multiples get a larger unit, so nothing is rounded: 524288 gives 512 Kio, but
    // 1536 stays 1536 octets.
    if (octets >= Mio && octets % Mio == 0) return QStringLiteral("%1 Mio").arg(octets / Mio);
    if (octets >= Kio && octets % Kio == 0) return QStringLiteral("%1 Kio").arg(octets / Kio);
    return QStringLiteral("%1 octets").arg(octets);
}

QString raisonTropGrand(qint64 octets, qint64 limite) {
    return QStringLiteral("il est trop grand (%1 octets, pour %2 au plus)").arg(octets).arg(taille(limite));
}

} // namespace FichierTexte
