/*
 * Places a window in two stages. poser sets its geometry at once, using the measured frame or the
 * expected one, then leaves a timer object as the window's child. That object waits for the real
 * frame, restores the wanted corner, pulls the window inside the screen and deletes itself.
 */
#include "interface/PoseFenetre.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Placement {

namespace {

// Watches a window until its frame is there, then corrects its place and lets go.
class ApresLeCadre : public QObject {
public:
    static constexpr int Intervalle_ms = 10;
    // Fifty looks 10 ms apart: after about half a second an unframed window is only kept inside
    // the screen.
    static constexpr int Essais = 50;
    // Found among the window's children by its name: the class has no meta-object of its own.
    static constexpr QLatin1StringView Nom{"ApresLeCadre"};

    ApresLeCadre(QWidget* fenetre, const QRect& voulu, const QRect& ecran)
        : QObject(fenetre), Fenetre(fenetre), Voulu(voulu), Ecran(ecran) {
        setObjectName(Nom);
        Attente.setInterval(Intervalle_ms);
        connect(&Attente, &QTimer::timeout, this, &ApresLeCadre::regarder);
        Attente.start();
    }

private:
    void regarder() {
        if (!Fenetre->isVisible()) return finir();
        if (!encadree(Fenetre) && ++Vus < Essais) return;
        if (encadree(Fenetre) && Fenetre->frameGeometry().topLeft() != Voulu.topLeft())
            Fenetre->move(Voulu.topLeft());
        const QRect cadre = Fenetre->frameGeometry();
        if (!Ecran.contains(cadre)) {
            QRect r = cadre;
            // right() is the last pixel inside, hence the + 1: on a screen spanning 0 to 1919, a
            // 400-wide window at 1700 goes to 1520. The outer max keeps the left edge visible when
            // the window is wider.
            r.moveLeft(std::max(Ecran.left(), std::min(r.left(), Ecran.right() + 1 - r.width())));
            r.moveTop(std::max(Ecran.top(), std::min(r.top(), Ecran.bottom() + 1 - r.height())));
            Fenetre->move(r.topLeft());
        }
        finir();
    }
    void finir() {
        Attente.stop();
        // Deferred, because this runs inside the timeout of Attente, a member of this object.
        deleteLater();
    }

    QWidget* Fenetre;
    QRect Voulu, Ecran;
    QTimer Attente;
    int Vus = 0;
};

} // namespace

bool encadree(const QWidget* fenetre) {
    return fenetre->frameGeometry() != fenetre->geometry();
}

QMargins cadreDe(const QWidget* fenetre) {
    const QRect dehors = fenetre->frameGeometry(), dedans = fenetre->geometry();
    return {dedans.left() - dehors.left(), dedans.top() - dehors.top(), dehors.right() - dedans.right(),
            dehors.bottom() - dedans.bottom()};
}

void poser(QWidget* fenetre, const QRect& exterieur, const QMargins& cadre, const QRect& ecran) {
    if (encadree(fenetre)) {
        // resize takes the size without the frame, while move takes the frame's corner.
        fenetre->resize(exterieur.size() - tailleDe(cadreDe(fenetre)));
        fenetre->move(exterieur.topLeft());
    } else {
        fenetre->setGeometry(exterieur.marginsRemoved(cadre));
    }
    // Deleted at once, so an earlier request cannot pull the window back to its old place.
    for (QObject* avant : fenetre->findChildren<QObject*>(ApresLeCadre::Nom, Qt::FindDirectChildrenOnly))
        delete avant;
    new ApresLeCadre(fenetre, exterieur, ecran);
}

} // namespace Placement
