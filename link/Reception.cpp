/*
 * Adds each read to the end of both zones and, separately, spells a zone out as decimal codes,
 * where LargeurCode must match the length CodesAscii writes per character.
 */
#include "link/Reception.h"

#include "texte/Texte.h"

namespace Reception {

bool Ajouter(QString& zone, QString& cachee, QString& sauvegarde, const QString& entree) {
    // Sizes are tested before the append, so a zone may exceed its limit until the next call
    // empties it whole.
    if (cachee.size() > Limite_Cachee) cachee.clear();
    if (zone.size() > Limite_Zone) zone.clear();
    bool reset = false;
    // The robot announces a restart with "RESET"; it counts only when the five letters come in one read.
    if (entree.contains(QLatin1String("RESET"))) {
        sauvegarde = zone;
        zone.clear();
        cachee.clear();
        reset = true;
    }
    // After a reset, the zones restart with this whole read, "RESET" included.
    zone += entree;
    cachee += entree;
    return reset;
}

static int codeDe(QChar c) {
    const int code = Texte::codeOctet(c);
    return code < 0 ? c.unicode() : code;
}

int LargeurCode(QChar c) {
    const int code = codeDe(c);
    // Code 79 gives 2 + 2 = 4.
    return (code >= 100 ? 3 : code >= 10 ? 2 : 1) + 2;
}

QString CodesAscii(const QString& zone) {
    QString s;
    s.reserve(zone.size() * 5);
    char tampon[8];
    for (QChar c : zone) {
        const int code = codeDe(c);
        int n = 0;
        tampon[n++] = ' ';
        if (code >= 100) tampon[n++] = char('0' + code / 100);
        if (code >= 10) tampon[n++] = char('0' + (code / 10) % 10);
        tampon[n++] = char('0' + code % 10);
        tampon[n++] = ' ';
        s.append(QLatin1String(tampon, n));
    }
    return s;
}

} // namespace Reception
