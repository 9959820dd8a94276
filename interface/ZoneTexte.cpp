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
    lier(&Propre);
}

void ZoneTexte::lier(Zone* modele) {
    if (Modele) Modele->disconnect(this);
    Modele = modele ? modele : &Propre;
    connect(Modele, &Zone::remplace, this, &ZoneTexte::surRemplacement);
    connect(Modele, &Zone::ajoute, this, &ZoneTexte::surAjout);
    Complet = true;
    Ajout_Depuis = -1;
    planifier();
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
    const QString& Texte = Modele->texte();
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
    const QString& Texte = Modele->texte();
    int p = 0;
    const int n = int(Texte.size());
    int i = 0;
    for (; i < n && p < position; ++i, ++p)
        if (Texte[i] == QLatin1Char('\r') && i + 1 < n && Texte[i + 1] == QLatin1Char('\n')) ++i;
    return i;
}

void ZoneTexte::planifier() {
    if (!Rafraichissement.isActive()) Rafraichissement.start();
}

void ZoneTexte::surRemplacement(bool immediat) {
    if (Pousse) return; // the box itself changed the zone: it already shows the text
    if (!Complet && Ajout_Depuis < 0 && Modele->revision() == Revision_Affichee) {
        if (immediat) repaint();
        return;
    }
    Complet = true;
    Ajout_Depuis = -1;
    if (immediat)
        rafraichir();
    else
        planifier();
}

void ZoneTexte::surAjout(qsizetype debut) {
    if (!Complet && Ajout_Depuis < 0) Ajout_Depuis = debut;
    planifier();
}

void ZoneTexte::rafraichir() {
    Rafraichissement.stop();
    const bool change = Complet || Ajout_Depuis >= 0;
    Programme = true;
    if (Complet) {
        setPlainText(versAffichage(Modele->texte()));
    } else if (Ajout_Depuis >= 0) {
        const QString& t = Modele->texte();
        QString ajout = t.mid(Ajout_Depuis);
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        // A CR shown alone at the end becomes a line break once its LF arrives.
        if (Ajout_Depuis > 0 && t[Ajout_Depuis - 1] == QLatin1Char('\r') &&
            ajout.startsWith(QLatin1Char('\n'))) {
            c.deletePreviousChar();
            ajout.prepend(QLatin1Char('\r'));
        }
        c.insertText(versAffichage(ajout));
    }
    Programme = false;
    Complet = false;
    Ajout_Depuis = -1;
    Revision_Affichee = Modele->revision();
    if (change && Suivre_Fin) {
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    repaint();
}

void ZoneTexte::assurerAJour() {
    if (Complet || Ajout_Depuis >= 0) rafraichir();
}

void ZoneTexte::surChangement() {
    if (Programme) return;
    // The user typed or pasted: the zone follows the box.
    Pousse = true;
    Modele->definir(depuisAffichage(document()->toRawText()));
    Pousse = false;
    Revision_Affichee = Modele->revision();
    emit modifieParUtilisateur();
}

int ZoneTexte::caret() {
    assurerAJour();
    return depuisPositionAffichage(textCursor().position());
}

void ZoneTexte::placerCaret(int position) {
    assurerAJour();
    QTextCursor c = textCursor();
    c.setPosition(versPositionAffichage(position));
    setTextCursor(c);
}

int ZoneTexte::debutSelection() {
    assurerAJour();
    return depuisPositionAffichage(textCursor().selectionStart());
}

int ZoneTexte::longueurSelection() {
    assurerAJour();
    const QTextCursor c = textCursor();
    return depuisPositionAffichage(c.selectionEnd()) - depuisPositionAffichage(c.selectionStart());
}

void ZoneTexte::selectionner(int debut, int longueur) {
    assurerAJour();
    QTextCursor c = textCursor();
    c.setPosition(versPositionAffichage(debut));
    c.setPosition(versPositionAffichage(debut + longueur), QTextCursor::KeepAnchor);
    setTextCursor(c);
}
