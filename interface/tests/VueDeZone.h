// What a box that shows a zone shows, read as the user sees it.
#pragma once

#include "interface/ZoneTexte.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

// What a box that sets the whole text at once shows for this text.
inline QString affichageComplet(const QString& texte, ZoneTexte::Presentation p) {
    Zone z(texte);
    ZoneTexte b;
    b.definirPresentation(p);
    b.lier(&z);
    b.rafraichir();
    return b.toPlainText();
}

// What is wrong with what a box that follows its end shows, empty when nothing is: the whole
// zone in the box, the bar at its end, the zone's last character in view, and the bar's value
// the line at the top of the view.
inline QString defautDeFin(ZoneTexte& b) {
    const QString attendu = affichageComplet(b.texte(), b.presentation());
    if (b.toPlainText() != attendu)
        return QStringLiteral("la boîte montre %1 caractères sur %2")
            .arg(b.toPlainText().size())
            .arg(attendu.size());
    const QScrollBar* v = b.verticalScrollBar();
    if (v->value() != v->maximum())
        return QStringLiteral("barre à %1 sur %2").arg(v->value()).arg(v->maximum());
    QTextCursor fin(b.document());
    fin.movePosition(QTextCursor::End);
    const QRect r = b.cursorRect(fin);
    if (!b.viewport()->rect().contains(r))
        return QStringLiteral("la fin est en %1,%2, hors de la vue (hauteur %3)")
            .arg(r.x())
            .arg(r.y())
            .arg(b.viewport()->height());
    const QTextCursor haut = b.cursorForPosition(QPoint(0, int(b.document()->documentMargin()) + 1));
    const int ligne = haut.block().firstLineNumber() +
                      haut.block().layout()->lineForTextPosition(haut.positionInBlock()).lineNumber();
    if (ligne != v->value())
        return QStringLiteral("la barre dit la ligne %1 en haut, la vue montre la %2")
            .arg(v->value())
            .arg(ligne);
    return {};
}
