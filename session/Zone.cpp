#include "session/Zone.h"

Zone::Zone(const QString& initial, QObject* parent) : QObject(parent), Texte(initial) {}

void Zone::definir(const QString& t, bool immediat) {
    if (t == Texte) {
        // Nothing changed, but a caller that asked for the zone at once still gets its repaint.
        if (immediat) emit remplace(true);
        return;
    }
    Texte = t;
    ++Revision;
    emit remplace(immediat);
}

void Zone::ajouter(const QString& t) {
    if (t.isEmpty()) return;
    const qsizetype debut = Texte.size();
    Texte += t;
    ++Revision;
    emit ajoute(debut);
}
