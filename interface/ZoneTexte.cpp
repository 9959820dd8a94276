#include "interface/ZoneTexte.h"

#include <QScrollBar>
#include <QTextBlock>

namespace {
constexpr char16_t Signe_CR = 0x240D; // ␍
constexpr char16_t Signe_LF = 0x240A; // ␊
} // namespace

ZoneTexte::ZoneTexte(QWidget* parent) : QPlainTextEdit(parent) {
    Rafraichissement.setSingleShot(true);
    Rafraichissement.setInterval(Delai_Rafraichissement_ms);
    connect(&Rafraichissement, &QTimer::timeout, this, &ZoneTexte::rafraichir);
    connect(this, &QPlainTextEdit::textChanged, this, &ZoneTexte::surChangement);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString ZoneTexte::versAffichage(const QString& t) {
    QString s;
    s.reserve(t.size());
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && t[i + 1] == QLatin1Char('\n')) {
                s.append(QLatin1Char('\n'));
                ++i;
            } else
                s.append(QChar(Signe_CR));
        } else if (c == QLatin1Char('\n'))
            s.append(QChar(Signe_LF));
        else
            s.append(c);
    }
    return s;
}

QString ZoneTexte::depuisAffichage(const QString& t) {
    QString s;
    s.reserve(t.size() + t.size() / 16);
    for (QChar c : t) {
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            s.append(QLatin1String("\r\n"));
        else if (c == QChar(Signe_CR))
            s.append(QLatin1Char('\r'));
        else if (c == QChar(Signe_LF))
            s.append(QLatin1Char('\n'));
        else
            s.append(c);
    }
    return s;
}

int ZoneTexte::versPositionAffichage(int position) const {
    int p = 0;
    const int n = int(Texte.size());
    position = qBound(0, position, n);
    for (int i = 0; i < position; ++i, ++p)
        if (Texte[i] == QLatin1Char('\r') && i + 1 < n && Texte[i + 1] == QLatin1Char('\n') &&
            i + 1 < position)
            ++i;
    return p;
}

int ZoneTexte::depuisPositionAffichage(int position) const {
    int p = 0;
    const int n = int(Texte.size());
    int i = 0;
    for (; i < n && p < position; ++i, ++p)
        if (Texte[i] == QLatin1Char('\r') && i + 1 < n && Texte[i + 1] == QLatin1Char('\n')) ++i;
    return i;
}

void ZoneTexte::planifier() {
    Sale = true;
    if (!Rafraichissement.isActive()) Rafraichissement.start();
}

void ZoneTexte::definirTexte(const QString& t, bool immediat) {
    if (t == Texte && !Sale) {
        if (immediat) repaint();
        return;
    }
    Texte = t;
    ++Revision;
    Sale = true;
    if (immediat)
        rafraichir();
    else
        planifier();
}

void ZoneTexte::rafraichir() {
    Rafraichissement.stop();
    if (Sale) {
        Programme = true;
        setPlainText(versAffichage(Texte));
        Programme = false;
        Sale = false;
    }
    if (CaretFin) {
        CaretFin = false;
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    repaint();
}

void ZoneTexte::surChangement() {
    if (Programme) return;
    // The user typed or pasted: the state follows the widget.
    Texte = depuisAffichage(document()->toRawText());
    ++Revision;
    Sale = false;
    emit modifieParUtilisateur();
}

int ZoneTexte::caret() {
    if (Sale) rafraichir();
    return depuisPositionAffichage(textCursor().position());
}

void ZoneTexte::placerCaret(int position) {
    if (Sale) rafraichir();
    QTextCursor c = textCursor();
    c.setPosition(versPositionAffichage(position));
    setTextCursor(c);
}

int ZoneTexte::debutSelection() {
    if (Sale) rafraichir();
    return depuisPositionAffichage(textCursor().selectionStart());
}

int ZoneTexte::longueurSelection() {
    if (Sale) rafraichir();
    const QTextCursor c = textCursor();
    return depuisPositionAffichage(c.selectionEnd()) - depuisPositionAffichage(c.selectionStart());
}

void ZoneTexte::selectionner(int debut, int longueur) {
    if (Sale) rafraichir();
    QTextCursor c = textCursor();
    c.setPosition(versPositionAffichage(debut));
    c.setPosition(versPositionAffichage(debut + longueur), QTextCursor::KeepAnchor);
    setTextCursor(c);
}
