// Where the program opens a window that has no place of its own (the Instant Commander, the
// options, the help, the arena): beside the main window, inside the screen, over none of the
// program's windows already shown. Rectangles are outer ones, frames included.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace Placement {

// Between two windows, and between a window and the screen's edges.
inline constexpr int Marge = 8;

// The free place nearest to the main window for a window of outer size taille: inside ecran,
// at least Marge away from principale and from each of occupees. Of two places as near, the one
// level with the main window's top, then the one on its right. None when no place is free.
std::optional<QRect> libre(QSize taille, const QRect& principale, const QList<QRect>& occupees,
                           const QRect& ecran);

// Where it goes when no place is free: inside the screen, beside the main window, over as little
// of the other windows as can be, then of the main window.
QRect auMieux(QSize taille, const QRect& principale, const QList<QRect>& occupees, const QRect& ecran);

// The arena, which takes any size from minimum to prefere, and the Instant Commander's outer size
// (it may open later and must find a place too).
struct Colonne {
    QRect principale; // where the main window stands, moved when the arena needed the room
    QRect arene;
};
// The arena in a column beside the main window, on the side with more room, at most prefere. When
// neither side has the arena's minimum width, the main window moves left, inside the screen, for
// the room the arena takes on its right. The arena stands level with the main window; when the Instant
// Commander would then find no free place, the arena goes to the top of its column and leaves room
// under it for the Instant Commander.
Colonne colonneArene(const QRect& principale, QSize minimum, QSize prefere, QSize instantCommander,
                     const QRect& ecran);

} // namespace Placement
