// Small helpers every window uses: twips to pixels, the fonts, the indicator colours.
#pragma once

#include "interface/Couleurs.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

class QComboBox;
class QWidget;

// A label that answers a click, as "Adresse" does.
class LabelCliquable : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

namespace Interface {

constexpr int Twips_Par_Pixel = 15;
constexpr int px(int twips) {
    return (twips + Twips_Par_Pixel / 2) / Twips_Par_Pixel;
}
inline QRect tw(int x, int y, int l, int h) {
    return QRect(px(x), px(y), px(l), px(h));
}

// Fonts named by the robot's old tools, with their metric-compatible Linux twins.
QFont police(const QString& famille, double points, bool gras = false, bool souligne = false);
QFont policeTimes(double points, bool gras = false, bool souligne = false);
QFont policeCourier(double points);
QFont policeSans(double points, bool gras = false);
void installerPolices();

// Background colour of a label or button, kept in its palette so tests and the program read it back.
void definirFond(QWidget* w, const QColor& c);
QColor fond(const QWidget* w);
// Back to the ordinary button-face background.
void fondNormal(QWidget* w);
void definirTexte(QWidget* w, const QColor& c);

// Gives a control the name the rest of the program (and the tests) know it by.
template <class T> T* nomme(T* w, const QString& nom) {
    w->setObjectName(nom);
    return w;
}
template <class T> T* nomme(T* w, const char* nom) {
    return nomme(w, QString::fromLatin1(nom));
}

// A label with a single border, as the old tools drew them.
void bordure(QLabel* l);

// A drop-down list keeps its place and size and shows its items whole: the open list as wide
// as its longest item, the closed box in a narrower face (or a smaller size) when the usual one
// would cut that item. Runs again each time items are added.
void ajusterListe(QComboBox* c);
// The width the closed box has for its text, and the width its longest item needs in its font.
int largeurTexteListe(const QComboBox* c);
int largeurPlusLongItem(const QComboBox* c, const QFont& police);

} // namespace Interface
