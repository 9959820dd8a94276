/*
 * Gives the windows their fonts, colours and drop-down list sizes. The font helpers all build
 * through police() and name Windows families, which installerPolices() maps to free ones where
 * they are missing. Colours go through each widget's palette, so fond() can read back what
 * definirFond() wrote. ajusterListe() compares the two width measures above it and picks a font
 * that fits.
 */
#include "interface/Interface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

void LabelCliquable::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Qt sends the release to the label that was pressed even if the pointer has left it, so
    // dragging off before letting go gives up the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

namespace Interface {

void installerPolices() {
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // The narrow face, for a caption wider than its box in the window's font.
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"), {QStringLiteral("Liberation Sans Narrow"),
                                                                QStringLiteral("DejaVu Sans Condensed")});
}

QFont police(const QString& famille, double points, bool gras, bool souligne) {
    QFont f(famille);
    f.setPointSizeF(points);
    f.setBold(gras);
    f.setUnderline(souligne);
    return f;
}

QFont policeTimes(double points, bool gras, bool souligne) {
    return police(QStringLiteral("Times New Roman"), points, gras, souligne);
}
QFont policeCourier(double points) {
    return police(QStringLiteral("Courier New"), points);
}
QFont policeSans(double points, bool gras) {
    return police(QStringLiteral("MS Sans Serif"), points, gras);
}

void definirFond(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Labels, buttons and input fields paint from different roles, so all three are set; a label
    // also needs the automatic fill below, or its parent shows through.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor fond(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

void fondNormal(QWidget* w) {
    // Reads the colour from a new widget, since w's own palette may already hold one set by
    // definirFond().
    const QColor c = QWidget().palette().color(QPalette::Button);
    definirFond(w, c);
}

void definirTexte(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // QPalette::Text is left alone, so input fields keep their text colour.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void bordure(QLabel* l) {
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
}

int largeurTexteListe(const QComboBox* c) {
    QStyleOptionComboBox o;
    o.initFrom(c);
    // Styles may place the edit field differently for these two settings, so the option must carry
    // them for the width to be right.
    o.editable = c->isEditable();
    o.frame = c->hasFrame();
    const QRect champ = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    // The label is drawn a pixel inside the field on each side.
    return champ.width() - 2;
}

int largeurPlusLongItem(const QComboBox* c, const QFont& police) {
    const QFontMetrics m(police);
    int l = 0;
    for (int i = 0; i < c->count(); ++i)
        l = qMax(l, m.horizontalAdvance(c->itemText(i)));
    return l;
}

void ajusterListe(QComboBox* c) {
    const auto ajuster = [c] {
        // Starts from the usual font, not the list's current one, so a second run does not build
        // on an earlier reduction.
        const QFont usuelle = QApplication::font(c);
        QFont police = usuelle;
        const int place = largeurTexteListe(c);
        if (largeurPlusLongItem(c, police) > place) {
            // "comRTSXOnXOff" in a box 1335 twips wide: the narrow face of the same family holds it.
            QFont etroite(QStringLiteral("Liberation Sans Narrow"));
            // pixelSize() is -1 for a font set in points; QFontInfo then gives the real size.
            etroite.setPixelSize(police.pixelSize() > 0 ? police.pixelSize() : QFontInfo(police).pixelSize());
            // QFontInfo names the family actually found, so a wide replacement for a missing
            // narrow face is turned down.
            if (QFontInfo(etroite).family().contains(QStringLiteral("Narrow"))) police = etroite;
            // Shrinks one pixel at a time and stops at 7 even if the text is still too wide: from
            // 9 it tries 8, then 7.
            for (int taille = QFontInfo(police).pixelSize();
                 taille > 7 && largeurPlusLongItem(c, police) > place;)
                police.setPixelSize(--taille);
        }
        c->setFont(police);
        // The open list is a window of its own: it may be wider than the box it hangs from, and
        // keeps the usual face.
        QAbstractItemView* v = c->view();
        v->setFont(usuelle);
        v->setTextElideMode(Qt::ElideNone);
        // The scroll bar's width is counted even when none is shown: a frame of 1 and a bar of 16
        // give 2 + 12 + 16 = 30 pixels.
        const int marges = 2 * v->frameWidth() + 12 + v->verticalScrollBar()->sizeHint().width();
        v->setMinimumWidth(largeurPlusLongItem(c, v->font()) + marges);
    };
    ajuster();
    // Items added later are fitted too, but only through the model in place now; a list given
    // another model needs a new call.
    QObject::connect(c->model(), &QAbstractItemModel::rowsInserted, c, ajuster);
}

} // namespace Interface
