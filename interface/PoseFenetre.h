// Putting a window where Placement says, with the window manager's frame: a frame comes a moment
// after the window reaches the screen, and a window not shown yet has none to measure.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace Placement {

// Whether a window manager has framed the window.
bool encadree(const QWidget* fenetre);

// The frame around a window, on each side; none while it is not framed.
QMargins cadreDe(const QWidget* fenetre);

// What a frame adds to a window's size.
inline QSize tailleDe(const QMargins& m) {
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// Puts a window at an outer rectangle, frame included. A window already framed is moved by its
// frame; one not framed yet is given the place inside the frame cadre it is to get (the frame of
// the program's other windows, or none where none is known). Once its frame is there, or after a
// while without one, the window is brought to exterieur's corner if the manager put it elsewhere,
// and in any case inside ecran. A place asked for again replaces the one still waiting.
void poser(QWidget* fenetre, const QRect& exterieur, const QMargins& cadre, const QRect& ecran);

} // namespace Placement
