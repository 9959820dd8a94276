#include "interface/Placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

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

bool loinDe(const QRect& r, const QRect& o) {
    return !r.intersects(o.adjusted(-(Marge - 1), -(Marge - 1), Marge - 1, Marge - 1));
}

qint64 aire(const QRect& r) {
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

} // namespace

std::optional<QRect> libre(QSize taille, const QRect& principale, const QList<QRect>& occupees,
                           const QRect& ecran) {
    std::optional<QRect> meilleur;
    for (const QRect& r : candidats(taille, principale, occupees, ecran)) {
        if (!ecran.contains(r) || !loinDe(r, principale)) continue;
        if (!std::all_of(occupees.begin(), occupees.end(), [&](const QRect& o) { return loinDe(r, o); }))
            continue;
        if (!meilleur || rang(r, principale) < rang(*meilleur, principale)) meilleur = r;
    }
    return meilleur;
}

QRect auMieux(QSize taille, const QRect& principale, const QList<QRect>& occupees, const QRect& ecran) {
    if (const std::optional<QRect> r = libre(taille, principale, occupees, ecran)) return *r;
    QRect meilleur;
    auto cout = [&](const QRect& r) {
        qint64 autres = 0;
        for (const QRect& o : occupees)
            autres += aire(r.intersected(o));
        return std::make_tuple(autres, aire(r.intersected(principale)), rang(r, principale));
    };
    for (QRect r : candidats(taille, principale, occupees, ecran)) {
        // Kept inside the screen, its top-left corner first when the window is larger.
        r.moveLeft(std::max(ecran.left(), std::min(r.left(), ecran.right() + 1 - r.width())));
        r.moveTop(std::max(ecran.top(), std::min(r.top(), ecran.bottom() + 1 - r.height())));
        if (meilleur.isNull() || cout(r) < cout(meilleur)) meilleur = r;
    }
    return meilleur;
}

Colonne colonneArene(const QRect& principale, QSize minimum, QSize prefere, QSize instantCommander,
                     const QRect& ecran) {
    Colonne c{principale, {}};
    QRect& p = c.principale;
    const int aDroite = ecran.right() - p.right() - 2 * Marge;
    const int aGauche = p.left() - ecran.left() - 2 * Marge;
    int place = std::max(aDroite, aGauche);
    // Where neither side has the room, the arena goes right and the main window left.
    const bool droite = aDroite >= aGauche || place < minimum.width();
    if (place < minimum.width()) {
        // The main window goes toward the other edge, no further than the arena needs.
        const int voulue = std::min(prefere.width(), ecran.width() - p.width() - 3 * Marge);
        if (voulue < minimum.width()) {
            c.arene = auMieux(prefere.boundedTo(ecran.size()), p, {}, ecran);
            return c;
        }
        p.moveLeft(droite ? ecran.right() + 1 - Marge - voulue - Marge - p.width()
                          : ecran.left() + Marge + voulue + Marge);
        place = voulue;
    }
    const int largeur = std::min(prefere.width(), place);
    const int x = droite ? p.right() + 1 + Marge : p.left() - Marge - largeur;
    const int hauteur = std::min(prefere.height(), ecran.height() - 2 * Marge);
    const int y = std::clamp(p.top(), ecran.top() + Marge, ecran.bottom() + 1 - Marge - hauteur);
    c.arene = QRect(x, y, largeur, hauteur);
    if (!libre(instantCommander, p, {c.arene}, ecran)) {
        const int reduite =
            std::min(prefere.height(), ecran.height() - 3 * Marge - instantCommander.height());
        if (reduite >= minimum.height()) c.arene = QRect(x, ecran.top() + Marge, largeur, reduite);
    }
    return c;
}

} // namespace Placement
