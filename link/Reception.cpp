#include "link/Reception.h"

#include "texte/Texte.h"

namespace Reception {

Effet Decider(qsizetype tailleZone, qsizetype tailleCachee, const QString& entree) {
    Effet e;
    // "More than": a zone of exactly its limit keeps its text.
    e.zonePleine = tailleZone > Limite_Zone;
    e.cacheePleine = tailleCachee > Limite_Cachee;
    // The robot announces a restart with "RESET"; it counts only when the five letters come in one read.
    e.reset = entree.contains(QLatin1String("RESET"));
    return e;
}

bool Ajouter(QString& zone, QString& cachee, QString& sauvegarde, const QString& entree) {
    const Effet e = Decider(zone.size(), cachee.size(), entree);
    if (e.reset) sauvegarde = e.zonePleine ? QString() : zone;
    if (e.zoneRepart()) zone.clear();
    if (e.cacheeRepart()) cachee.clear();
    zone += entree;
    cachee += entree;
    return e.reset;
}

static int codeDe(QChar c) {
    const int code = Texte::codeOctet(c);
    return code < 0 ? c.unicode() : code;
}

int LargeurCode(QChar c) {
    const int code = codeDe(c);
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
