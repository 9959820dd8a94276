// The program's colours, red, green and blue from 0 to 255: pure green for a set bit or a good
// state, pure red for a cleared bit, a stopped run or a change not yet saved. A header of its own,
// so that the arena (shown by ormel-sim too) takes the same ones without the rest of the windows.
#pragma once

#include <QColor>

namespace Interface {

inline const QColor Vert{0, 255, 0};
inline const QColor Rouge{255, 0, 0};
inline const QColor BleuFonce{0, 0, 192};
inline const QColor Bleu{0, 0, 255};
inline const QColor Sarcelle{0, 128, 128};
inline const QColor Jaune{255, 255, 0};
inline const QColor Cyan{0, 255, 255};
inline const QColor Blanc{255, 255, 255};

} // namespace Interface
