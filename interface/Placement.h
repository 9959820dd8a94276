// Where the program opens a window that has no place of its own (the Instant Commander, the
// options, the help, the sensors' chart, the arena): beside the main window, inside the screen,
// over none of the program's windows already shown. Where the screen has no such room, a window
// goes over as little of the main window as it can, then over the windows the least used first.
// Rectangles are outer ones, frames included, in the screen's logical pixels.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace Placement {

// Between two windows, and between a window and the screen's edges.
inline constexpr int Marge = 8;

// A window centred on the screen and inside it; larger than the screen, at its top-left corner,
// where its title bar and first controls show.
QRect auCentre(QSize taille, const QRect& ecran);

// The program's windows, the most used first: the main window, where the user works; the arena,
// which shows the built-in robot all along; the Instant Commander, which drives the robot and
// follows a load; the sensors' chart; the options and the help, read now and then; any other.
enum class Fenetre { Principale, Arene, InstantCommander, Chronogramme, Options, Aide, Autre };

struct Montree {
    Fenetre fenetre;
    QRect cadre;
};

// The outer rectangles of windows shown, the most used first: the order auMieux spares them in.
QList<QRect> parUsage(QList<Montree> montrees);

// The free place nearest to the main window for a window of outer size taille: inside ecran and
// at least Marge away from its edges, from principale and from each of occupees. Of two places as near, the
// one level with the main window's top, then the one on its right. None when no place is free.
std::optional<QRect> libre(QSize taille, const QRect& principale, const QList<QRect>& occupees,
                           const QRect& ecran);

// Where it goes when no place is free: inside the screen (at its top-left when it is larger), over
// as little of the main window as can be, then of occupees[0], then of occupees[1], and so on
// (occupees the most used first); of places that cover as much, the nearest to the main window.
QRect auMieux(QSize taille, const QRect& principale, const QList<QRect>& occupees, const QRect& ecran);

// A window of any size from minimum to prefere (the arena): a free place as high as can be, from
// its preferred height down to its minimum, then as wide as can be at that height; with no free
// place even at its minimum, it keeps its preferred height (its controls show whole) at its
// minimum width, where auMieux puts it.
QRect redimensionnable(QSize minimum, QSize prefere, const QRect& principale, const QList<QRect>& occupees,
                       const QRect& ecran);

// The main window and the arena as the program opens with the built-in robot.
struct Depart {
    QRect principale; // where the main window stands, moved for the arena where it needs to
    QRect arene;
};
// principale: the main window centred on the screen. The arena goes beside it, the two centred
// together across the screen, the main window at its height unless, at the top of the screen, it
// leaves the Instant Commander (which opens later) a free place it would not find otherwise.
// Where they only fit with no margin at the screen's edges, they stand against them. Without the
// width for both, the arena goes under the main window, which moves to the top. With
// room for neither, the main window goes to the left edge, at its height, and the arena where it
// covers the least of it (redimensionnable).
Depart depart(const QRect& principale, QSize minimum, QSize prefere, QSize instantCommander,
              const QRect& ecran);

} // namespace Placement
