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
    // Code 79 gives 2 + 2 = 4.
    return (code >= 100 ? 3 : code >= 10 ? 2 : 1) + 2;
}

qsizetype LargeurCodes(QStringView texte) {
    qsizetype n = 0;
    for (QChar c : texte)
        n += LargeurCode(c);
    return n;
}

QString CodesAscii(QStringView zone) {
    // Written straight into the text: appended entry by entry, a zone of 5000 characters cost
    // a conversion call for each.
    QString s(zone.size() * 5, Qt::Uninitialized);
    QChar* d = s.data();
    for (QChar c : zone) {
        const int code = codeDe(c);
        *d++ = u' ';
        if (code >= 100) *d++ = QChar(u'0' + code / 100);
        if (code >= 10) *d++ = QChar(u'0' + (code / 10) % 10);
        *d++ = QChar(u'0' + code % 10);
        *d++ = u' ';
    }
    s.truncate(d - s.constData());
    return s;
}

} // namespace Reception
