#include "session/Zone.h"

#include <algorithm>

Zone::Zone(const QString& initial, QObject* parent) : QObject(parent), Texte(initial) {}

void Zone::definir(const QString& t, bool immediat) {
    // What the old and the new text begin with alike: a sensor report rewritten near the end, or
    // the codes rebuilt after it, change only their last characters.
    const qsizetype n = std::min(t.size(), Texte.size());
    const qsizetype debut = std::mismatch(t.cbegin(), t.cbegin() + n, Texte.cbegin()).first - t.cbegin();
    if (debut == n && t.size() == Texte.size()) {
        // Nothing changed, but a caller that asked for the zone at once still gets its repaint.
        if (immediat) emit remplace(Texte.size(), true);
        return;
    }
    Texte = t;
    ++Revision;
    emit remplace(debut, immediat);
}

void Zone::ajouter(const QString& t) {
    if (t.isEmpty()) return;
    const qsizetype debut = Texte.size();
    Texte += t;
    ++Revision;
    emit ajoute(debut);
}

void Zone::remplacer(qsizetype debut, qsizetype longueur, QStringView t) {
    debut = std::clamp(debut, qsizetype(0), Texte.size());
    longueur = std::clamp(longueur, qsizetype(0), Texte.size() - debut);
    if (longueur == 0 && t.isEmpty()) return;
    Texte.replace(debut, longueur, t.data(), t.size());
    ++Revision;
    emit remplace(debut, false);
}
