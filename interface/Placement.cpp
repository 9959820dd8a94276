#include "interface/Placement.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace Placement {

namespace {

// The places worth trying: against the main window's sides, against each other window's sides,
// against the screen's edges, and every mix of those left edges and top edges.
QList<QRect> candidats(QSize t, const QRect& p, const QList<QRect>& occupees, const QRect& e) {
    QList<int> xs{p.right() + 1 + Marge, p.left() - Marge - t.width(), e.left() + Marge,
                  e.right() + 1 - Marge - t.width(), p.left()};
    QList<int> ys{p.top(),
                  p.bottom() + 1 + Marge,
                  p.top() - Marge - t.height(),
                  e.top() + Marge,
                  e.bottom() + 1 - Marge - t.height(),
                  p.bottom() + 1 - t.height()};
    for (const QRect& o : occupees) {
        xs << o.right() + 1 + Marge << o.left() - Marge - t.width() << o.left();
        ys << o.bottom() + 1 + Marge << o.top() - Marge - t.height() << o.top();
    }
    QList<QRect> r;
    r.reserve(xs.size() * ys.size());
    for (int x : xs)
        for (int y : ys)
            r << QRect(QPoint(x, y), t);
    return r;
}

// Gap between two rectangles along each axis, 0 where they overlap on it.
int ecart(const QRect& a, const QRect& b) {
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx + dy;
}

// Nearer the main window first; then level with its top; then on its right.
auto rang(const QRect& r, const QRect& p) {
    return std::make_tuple(ecart(r, p), std::abs(r.top() - p.top()), r.left() < p.left() ? 1 : 0);
}

// At least Marge pixels between them.
bool loinDe(const QRect& r, const QRect& o) {
    return !r.intersects(o.adjusted(-Marge, -Marge, Marge, Marge));
}

qint64 aire(const QRect& r) {
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

// Moved into the screen, its top-left corner first when it is the larger.
QRect dansLEcran(QRect r, const QRect& e) {
    r.moveLeft(std::max(e.left(), std::min(r.left(), e.right() + 1 - r.width())));
    r.moveTop(std::max(e.top(), std::min(r.top(), e.bottom() + 1 - r.height())));
    return r;
}

} // namespace

QRect auCentre(QSize taille, const QRect& ecran) {
    QRect r(QPoint(), taille);
    r.moveCenter(ecran.center());
    return dansLEcran(r, ecran);
}

QList<QRect> parUsage(QList<Montree> montrees) {
    std::stable_sort(montrees.begin(), montrees.end(),
                     [](const Montree& a, const Montree& b) { return a.fenetre < b.fenetre; });
    QList<QRect> r;
    for (const Montree& m : montrees)
        r << m.cadre;
    return r;
}

std::optional<QRect> libre(QSize taille, const QRect& principale, const QList<QRect>& occupees,
                           const QRect& ecran) {
    const QRect dedans = ecran.adjusted(Marge, Marge, -Marge, -Marge);
    std::optional<QRect> meilleur;
    for (const QRect& r : candidats(taille, principale, occupees, ecran)) {
        if (!dedans.contains(r) || !loinDe(r, principale)) continue;
        if (!std::all_of(occupees.begin(), occupees.end(), [&](const QRect& o) { return loinDe(r, o); }))
            continue;
        if (!meilleur || rang(r, principale) < rang(*meilleur, principale)) meilleur = r;
    }
    return meilleur;
}

QRect auMieux(QSize taille, const QRect& principale, const QList<QRect>& occupees, const QRect& ecran) {
    if (const std::optional<QRect> r = libre(taille, principale, occupees, ecran)) return *r;
    auto cout = [&](const QRect& r) {
        std::vector<qint64> c{aire(r.intersected(principale))};
        for (const QRect& o : occupees)
            c.push_back(aire(r.intersected(o)));
        return c;
    };
    QRect meilleur;
    std::vector<qint64> coutMeilleur;
    for (const QRect& candidat : candidats(taille, principale, occupees, ecran)) {
        const QRect r = dansLEcran(candidat, ecran);
        const std::vector<qint64> c = cout(r);
        if (meilleur.isNull() || c < coutMeilleur ||
            (c == coutMeilleur && rang(r, principale) < rang(meilleur, principale))) {
            meilleur = r;
            coutMeilleur = c;
        }
    }
    return meilleur;
}

QRect redimensionnable(QSize minimum, QSize prefere, const QRect& principale, const QList<QRect>& occupees,
                       const QRect& ecran) {
    const QSize pref = prefere.boundedTo(ecran.size() - QSize(2 * Marge, 2 * Marge)).expandedTo(QSize(1, 1));
    const QSize mini = minimum.boundedTo(pref);
    auto place = [&](int largeur, int hauteur) {
        return libre(QSize(largeur, hauteur), principale, occupees, ecran);
    };
    // The largest of the values from de down to a for which a place is free: tried a step apart,
    // then pixel by pixel above the first one that has a place.
    constexpr int Pas = 2 * Marge;
    auto plusGrande = [](int de, int a, const auto& convient) -> std::optional<int> {
        for (int v = de;; v = std::max(a, v - Pas)) {
            if (convient(v)) {
                int meilleure = v;
                for (int w = std::min(de, v + Pas - 1); w > v; --w)
                    if (convient(w)) {
                        meilleure = w;
                        break;
                    }
                return meilleure;
            }
            if (v == a) return std::nullopt;
        }
    };
    // As high as it can be, then as wide as it can be at that height.
    const std::optional<int> hauteur =
        plusGrande(pref.height(), mini.height(), [&](int h) { return place(mini.width(), h).has_value(); });
    if (!hauteur) return auMieux(QSize(mini.width(), pref.height()), principale, occupees, ecran);
    const std::optional<int> largeur =
        plusGrande(pref.width(), mini.width(), [&](int l) { return place(l, *hauteur).has_value(); });
    return *place(*largeur, *hauteur);
}

Depart depart(const QRect& principale, QSize minimum, QSize prefere, QSize instantCommander,
              const QRect& ecran) {
    Depart d{dansLEcran(principale, ecran), {}};
    QRect& p = d.principale;
    const int aCote = ecran.width() - p.width() - 3 * Marge;
    if (aCote >= minimum.width()) {
        // Side by side, centred together.
        const int largeur = std::min(prefere.width(), aCote);
        p.moveLeft(ecran.left() + (ecran.width() - p.width() - Marge - largeur) / 2);
        d.arene = redimensionnable(minimum, prefere, p, {}, ecran);
        if (!libre(instantCommander, p, {d.arene}, ecran)) {
            QRect enHaut = p;
            enHaut.moveTop(ecran.top() + Marge);
            const QRect arene = redimensionnable(minimum, prefere, enHaut, {}, ecran);
            if (libre(instantCommander, enHaut, {arene}, ecran)) d = {enHaut, arene};
        }
    } else if (ecran.width() - p.width() - Marge >= minimum.width()) {
        // Side by side all the same, against the screen's edges.
        p.moveLeft(ecran.left());
        const int hauteur = std::min(prefere.height(), ecran.height());
        const int y = std::clamp(p.top(), ecran.top(), ecran.bottom() + 1 - hauteur);
        d.arene = QRect(p.right() + 1 + Marge, y,
                        std::min(prefere.width(), ecran.right() - p.right() - Marge), hauteur);
    } else if (ecran.height() - p.height() - 3 * Marge >= minimum.height()) {
        // One above the other.
        p.moveTop(ecran.top() + Marge);
        d.arene = redimensionnable(minimum, prefere, p, {}, ecran);
    } else {
        p.moveLeft(ecran.left() + Marge);
        d.principale = dansLEcran(p, ecran);
        d.arene = redimensionnable(minimum, prefere, p, {}, ecran);
    }
    return d;
}

} // namespace Placement
