// The one way a window builds its controls: a table of rows, each naming the window's member
// that will hold the control (its type says what kind of control it is), the name the rest of
// the program knows it by, the frame it stands in, its caption and its place in twips.
#pragma once

#include "interface/Interface.h"
#include "interface/ZoneTexte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <variant>

// A picture the mouse drags on (the speed bars and the direction bar): press, move, release
// in twips relative to its own top-left corner.
class ImageSouris : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void appui(double x, double y);
    void deplacement(double x, double y);
    void relache(double x, double y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

namespace Controles {

// A line of the old tools is a QFrame row: a width of 0 makes a vertical line of the row's
// height, a height of 0 a horizontal one of its width, drawn 3 pixels thick about its place.
using Cible = std::variant<QLabel**, LabelCliquable**, ImageSouris**, QPushButton**, QCheckBox**,
                           QRadioButton**, QGroupBox**, QLineEdit**, QComboBox**, ZoneTexte**, QFrame**>;

struct Controle {
    Cible cible;    // the member that holds it
    QString nom;    // its objectName
    QString parent; // the frame it stands in (its objectName), empty for the window's own area
    QString texte;  // caption or initial text
    int x, y, l, h; // place and size in twips, relative to the parent
};

// Creates the table's controls in order (a frame before what stands in it) inside racine, puts
// each in its member and gives it its name, caption and place.
void construire(QWidget* racine, const QList<Controle>& table);

} // namespace Controles
