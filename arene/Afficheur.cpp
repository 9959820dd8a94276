/*
 * Paints text in a box measured from the sample alone, so setText costs a repaint and only a font
 * change asks for a new layout.
 */
#include "arene/Afficheur.h"

#include <QEvent>
#include <QPainter>

Afficheur::Afficheur(const QString& modele, QWidget* parent) : QWidget(parent), Modele(modele) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mesurer();
}

void Afficheur::setText(const QString& texte) {
    if (texte == Texte) return;
    Texte = texte;
    update();
}

void Afficheur::mesurer() {
    // Without a wrap flag, only the sample's own newlines add height.
    Taille =
        fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, Modele).size();
    updateGeometry();
}

// A new face (the window's, the desktop's) gives a new size.
void Afficheur::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) mesurer();
}

void Afficheur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    // Lines beyond the sample's count spill equally above and below, and are clipped.
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, Texte);
}
