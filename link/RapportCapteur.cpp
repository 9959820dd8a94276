#include "link/RapportCapteur.h"

#include "texte/Texte.h"

namespace RapportCapteur {

Analyse Chercher(const QString& zone, qsizetype depuis) {
    Analyse a;
    const qsizetype i = zone.indexOf(QLatin1String("CAPTEUR"), depuis);
    if (i < 0) return a;
    a.p = i + 1;
    // Four characters that are not read, the two digits of the byte, then at least one more.
    if (zone.size() <= a.p + 12) return a;
    a.complet = true;
    a.octet = int(Texte::valHexBrut(zone.mid(a.p + 10, 2)));
    return a;
}

QString Reecrire(const QString& zone, qsizetype p) {
    QString r = zone;
    r.replace(p - 1, Longueur_Reecrite, QString::fromUtf16(Mot_Reecrit));
    return r;
}

} // namespace RapportCapteur
