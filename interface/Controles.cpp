/*
 * Turns mouse events on a picture into signals in twips, and builds a window's controls from a
 * table. construire takes the rows in order: the pointer type held by a row's cible decides what
 * nouveau creates, then the new widget is stored, named and placed. Later rows find their parent
 * by that name, so the order of the table matters.
 */
#include "interface/Controles.h"

#include <QMouseEvent>

using namespace Interface;

void ImageSouris::mousePressEvent(QMouseEvent* e) {
    emit appui(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}
void ImageSouris::mouseMoveEvent(QMouseEvent* e) {
    emit deplacement(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}
void ImageSouris::mouseReleaseEvent(QMouseEvent* e) {
    emit relache(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}

namespace Controles {

namespace {

// A null texte leaves the control without text, while an empty one still goes through the text
// path. QComboBox and QFrame have no constructor taking a text, so a caption in their row is
// dropped.
template <class T> T* nouveau(QWidget* parent, const QString& texte) {
    if constexpr (std::is_same_v<T, ZoneTexte>) {
        auto* z = new ZoneTexte(parent);
        if (!texte.isNull()) z->definirTexte(texte, true);
        return z;
    } else if constexpr (std::is_constructible_v<T, const QString&, QWidget*>)
        return texte.isNull() ? new T(parent) : new T(texte, parent);
    else
        return new T(parent);
}

} // namespace

void construire(QWidget* racine, const QList<Controle>& table) {
    for (const Controle& c : table) {
        QWidget* parent = c.parent.isEmpty() ? racine : racine->findChild<QWidget*>(c.parent);
        Q_ASSERT_X(parent, "Controles::construire", "a frame is built before what stands in it");
        if (!parent) parent = racine;
        QWidget* cree = std::visit(
            [&](auto membre) -> QWidget* {
                using T = std::remove_pointer_t<std::remove_pointer_t<decltype(membre)>>;
                T* w = nouveau<T>(parent, c.texte);
                // A row may hold a null pointer: its control is then reached by its name only.
                if (membre) *membre = w;
                return w;
            },
            c.cible);
        cree->setObjectName(c.nom);
        auto* ligne = std::holds_alternative<QFrame**>(c.cible) ? static_cast<QFrame*>(cree) : nullptr;
        if (ligne && c.l == 0) {
            ligne->setFrameShape(QFrame::VLine);
            // With x at 1500 twips, px gives 100 and the line covers pixels 99 to 101.
            ligne->setGeometry(px(c.x) - 1, px(c.y), 3, px(c.h));
        } else if (ligne && c.h == 0) {
            ligne->setFrameShape(QFrame::HLine);
            ligne->setGeometry(px(c.x), px(c.y) - 1, px(c.l), 3);
        } else
            cree->setGeometry(tw(c.x, c.y, c.l, c.h));
    }
}

} // namespace Controles
