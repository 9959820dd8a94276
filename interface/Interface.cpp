#include "interface/Interface.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

void LabelCliquable::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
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
    const QColor c = QWidget().palette().color(QPalette::Button);
    definirFond(w, c);
}

void definirTexte(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void bordure(QLabel* l) {
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
}

} // namespace Interface
