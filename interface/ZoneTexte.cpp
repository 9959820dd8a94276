#include "interface/ZoneTexte.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>

namespace {
constexpr char16_t Signe_CR = 0x240D; // ␍
constexpr char16_t Signe_LF = 0x240A; // ␊

bool estChiffre(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Scroll bars painted from a picture of how they look. A receive zone's bar gets a new range with
// every line that arrives, mostly without moving a pixel, and the style's gradients cost more
// than the line's text: the same look is painted once and then copied.
class StyleBarres : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override {
        const auto* barre = qstyleoption_cast<const QStyleOptionSlider*>(o);
        if (cc != CC_ScrollBar || !barre || o->rect.isEmpty()) {
            QProxyStyle::drawComplexControl(cc, o, p, w);
            return;
        }
        QStyleOptionSlider ici(*barre);
        ici.rect.moveTo(0, 0);
        // Everything the picture depends on: its size, where the slider stands in pixels, the
        // parts hovered or pressed, whether the arrows lead anywhere, the colours.
        const QRect curseur = subControlRect(cc, &ici, SC_ScrollBarSlider, w);
        const qreal echelle = p->device()->devicePixelRatioF();
        const QString cle = QStringLiteral("ormel-barre %1x%2 %3,%4,%5x%6 %7 %8 %9 %10%11 %12 %13")
                                .arg(ici.rect.width())
                                .arg(ici.rect.height())
                                .arg(curseur.x())
                                .arg(curseur.y())
                                .arg(curseur.width())
                                .arg(curseur.height())
                                .arg(int(ici.state))
                                .arg(int(ici.activeSubControls))
                                .arg(int(ici.subControls))
                                .arg(ici.sliderValue == ici.minimum)
                                .arg(ici.sliderValue == ici.maximum)
                                .arg(ici.palette.cacheKey())
                                .arg(echelle);
        QPixmap image;
        if (!QPixmapCache::find(cle, &image)) {
            image = QPixmap(ici.rect.size() * echelle);
            image.setDevicePixelRatio(echelle);
            image.fill(ici.palette.color(QPalette::Window));
            QPainter q(&image);
            QProxyStyle::drawComplexControl(cc, &ici, &q, w);
            q.end();
            QPixmapCache::insert(cle, image);
        }
        p->drawPixmap(o->rect.topLeft(), image);
    }
};

// The layout of a box's text. Qt's own repaints the whole box for any change that adds a line, unless
// the change ends inside the last line, which a line received with its line end never does: text
// appended at the end now repaints only the lines it touched that the box shows, and the box
// scrolls by copying what it showed. Lines appended below the view are laid out only when they
// come into it: a robot sending fast adds many lines per refresh, and the box shows the last
// few. Other changes are left to Qt as they were.
class MiseEnPage : public QPlainTextDocumentLayout {
public:
    MiseEnPage(QTextDocument* document, ZoneTexte* boite)
        : QPlainTextDocumentLayout(document), Boite(boite) {}

protected:
    void documentChanged(int from, int removed, int added) override {
        QTextDocument* d = document();
        if (removed != 0 || from + added < d->characterCount() - 1) {
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
            return;
        }
        const QSizeF avant = documentSize();
        // A block that is not the last one now was ended by the text: lines were added. A new
        // block counts one line before it is laid out, so the size in lines may read the same as
        // before; the scroll bars must be told all the same, or they stay where they were while
        // the text grows below the view.
        const bool nouvellesLignes = d->findBlock(from) != d->lastBlock();
        blockSignals(true); // the repaint of everything is not passed on
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        blockSignals(false);
        if (nouvellesLignes || documentSize() != avant) emit documentSizeChanged(documentSize());
        // A hidden box paints everything when it is shown.
        if (!Boite->isVisible()) return;
        for (QTextBlock b = d->findBlock(from); b.isValid() && !Boite->sousLaVue(b); b = b.next())
            emit updateBlock(b);
    }

private:
    ZoneTexte* Boite;
};

QStyle* styleBarres() {
    static QPointer<StyleBarres> style;
    if (!style) {
        // It stands on the application's style, whichever it is then.
        style = new StyleBarres;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ZoneTexte::ZoneTexte(QWidget* parent) : QPlainTextEdit(parent) {
    auto* document = new QTextDocument(this);
    document->setDocumentLayout(new MiseEnPage(document, this));
    setDocument(document);
    Rafraichissement.setSingleShot(true);
    connect(&Rafraichissement, &QTimer::timeout, this, &ZoneTexte::rafraichirPlusTard);
    connect(this, &QPlainTextEdit::textChanged, this, &ZoneTexte::surModificationBoite);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Only the strategy is the box's own: family and size still come from the window.
    QFont sansFaconnage;
    sansFaconnage.setStyleStrategy(QFont::PreferNoShaping);
    setFont(sansFaconnage);
    // The style paints every pixel of a scroll bar: told so, Qt no longer paints the frame, the
    // group box and the window beneath it each time the bar changes, which it does with every
    // line that arrives.
    for (QScrollBar* barre : {verticalScrollBar(), horizontalScrollBar()}) {
        // After the style: setting a style resets what the bar says of its painting.
        barre->setStyle(styleBarres());
        barre->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    lier(&Propre);
}

void ZoneTexte::lier(Zone* modele) {
    if (Modele) Modele->disconnect(this);
    Modele = modele ? modele : &Propre;
    connect(Modele, &Zone::remplace, this, &ZoneTexte::surRemplacement);
    connect(Modele, &Zone::ajoute, this, [this](qsizetype debut) {
        surChangement(debut);
        planifier();
    });
    A_Refaire_Depuis = 0;
    Remplacement = true;
    planifier();
}

void ZoneTexte::definirPresentation(Presentation p) {
    La_Presentation = p;
    if (p == Presentation::Codes) setReadOnly(true);
    A_Refaire_Depuis = 0;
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

bool ZoneTexte::finDeLigneCodes(const QString& t, qsizetype i, int largeur) {
    // An entry ends with the blank after its last digit.
    if (t[i] != QLatin1Char(' ') || i == 0 || !estChiffre(t[i - 1])) return false;
    if (largeur >= Largeur_Ligne_Codes) return true;
    return i >= 3 && t[i - 3] == QLatin1Char(' ') && t[i - 2] == QLatin1Char('1') &&
           t[i - 1] == QLatin1Char('0');
}

QString ZoneTexte::affichage(const QString& t, qsizetype debut, int* largeur) const {
    if (La_Presentation == Presentation::Texte) return versAffichage(t.mid(debut));
    QString s;
    const qsizetype n = t.size();
    s.reserve(n - debut + (n - debut) / 32);
    int l = *largeur;
    for (qsizetype i = debut; i < n; ++i) {
        const QChar c = t[i];
        s.append(c == QLatin1Char('\r') ? QChar(Signe_CR) : c == QLatin1Char('\n') ? QChar(Signe_LF) : c);
        ++l;
        if (finDeLigneCodes(t, i, l)) {
            s.append(QLatin1Char('\n'));
            l = 0;
        }
    }
    *largeur = l;
    return s;
}

ZoneTexte::Point ZoneTexte::pointDe(qsizetype position) const {
    const QString& t = Modele->texte();
    const qsizetype n = t.size();
    position = qBound(qsizetype(0), position, n);
    Point p;
    if (La_Presentation == Presentation::Texte) {
        // A CR LF wholly before the position is one line break.
        qsizetype paires = 0;
        for (qsizetype i = 0; i + 1 < position; ++i)
            if (t[i] == QLatin1Char('\r') && t[i + 1] == QLatin1Char('\n')) {
                ++paires;
                ++i;
            }
        p.position = int(position - paires);
        return p;
    }
    for (qsizetype i = 0; i < position; ++i) {
        ++p.position;
        ++p.largeur;
        p.saut = finDeLigneCodes(t, i, p.largeur);
        if (p.saut) {
            ++p.position;
            p.largeur = 0;
        }
    }
    return p;
}

int ZoneTexte::versPositionAffichage(int position, bool finDeSelection) const {
    const Point p = pointDe(position);
    // The end of a selection stops before the box's own line break.
    return finDeSelection && p.saut ? p.position - 1 : p.position;
}

int ZoneTexte::depuisPositionAffichage(int position) const {
    const QString& t = Modele->texte();
    const qsizetype n = t.size();
    qsizetype i = 0;
    int p = 0;
    if (La_Presentation == Presentation::Texte) {
        for (; i < n && p < position; ++i, ++p)
            if (t[i] == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n')) ++i;
        return int(i);
    }
    int l = 0;
    for (; i < n && p < position; ++i) {
        ++p;
        ++l;
        if (finDeLigneCodes(t, i, l)) {
            l = 0;
            if (p < position) ++p; // past the box's own line break
        }
    }
    return int(i);
}

void ZoneTexte::planifier() {
    // A hidden box catches up when it is shown, or when its caret or selection is asked for.
    if (Rafraichissement.isActive() || !isVisible()) return;
    int delai = Delai_Rafraichissement_ms;
    if (Page_Tournee)
        delai = std::max<qint64>(delai, Delai_Rafraichissement_Page_ms - Dernier_Rafraichissement.elapsed());
    Rafraichissement.start(delai);
}

void ZoneTexte::surChangement(qsizetype debut) {
    A_Refaire_Depuis = A_Refaire_Depuis < 0 ? debut : std::min(A_Refaire_Depuis, debut);
}

void ZoneTexte::surRemplacement(qsizetype debut, bool immediat) {
    if (Pousse) return; // the box itself changed the zone: it already shows the text
    if (A_Refaire_Depuis < 0 && Modele->revision() == Revision_Affichee) {
        if (immediat) repaint();
        return;
    }
    surChangement(debut);
    Remplacement = true;
    if (immediat)
        rafraichir();
    else
        planifier();
}

void ZoneTexte::rafraichirPlusTard() {
    // A hidden box (the hidden reply zone, the backup zone while "Backup" is not ticked) catches
    // up when it is shown, or when its caret or selection is asked for.
    if (isVisible()) mettreAJour();
}

void ZoneTexte::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    // What the robot sends and its codes are Latin text: laid out without the shaping engine,
    // a line costs a fraction of what it did, and looks the same.
    if (e->type() == QEvent::FontChange && !(font().styleStrategy() & QFont::PreferNoShaping)) {
        QFont f = font();
        f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
        setFont(f);
    }
}

void ZoneTexte::showEvent(QShowEvent* e) {
    assurerAJour();
    QPlainTextEdit::showEvent(e);
}

void ZoneTexte::mettreAJour() {
    Rafraichissement.stop();
    if (A_Refaire_Depuis < 0) return;
    const QString& t = Modele->texte();
    qsizetype debut = std::min({A_Refaire_Depuis, Longueur_Affichee, t.size()});
    // A CR shown alone at the end becomes a line break once its LF arrives.
    if (La_Presentation == Presentation::Texte && debut > 0 && t[debut - 1] == QLatin1Char('\r')) --debut;
    Programme = true;
    // What the program puts into a box is not undone by the user's Ctrl+Z, as when the whole text
    // was set; a read-only box keeps no history at all.
    if (isReadOnly() && document()->isUndoRedoEnabled()) document()->setUndoRedoEnabled(false);
    const bool annulable = document()->isUndoRedoEnabled();
    if (annulable) document()->setUndoRedoEnabled(false);
    if (debut == 0) {
        int largeur = 0;
        setPlainText(affichage(t, 0, &largeur));
        Largeur_Fin = largeur;
    } else {
        QTextCursor c(document());
        Point p;
        const int fin = document()->characterCount() - 1;
        if (debut == Longueur_Affichee) {
            // What was appended goes after what the box shows: the usual case, found at once.
            p.position = fin;
            p.largeur = Largeur_Fin;
        } else if (La_Presentation == Presentation::Texte && debut == Longueur_Affichee - 1)
            p.position = fin - 1; // the lone CR's sign
        else
            p = pointDe(debut);
        c.setPosition(p.position);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        int largeur = p.largeur;
        const QString nouveau = affichage(t, debut, &largeur);
        if (nouveau.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(nouveau);
        Largeur_Fin = largeur;
        // A text set anew puts the caret at its start, as it always did.
        if (Remplacement && !Suivre_Fin) setTextCursor(QTextCursor(document()));
    }
    if (annulable) document()->setUndoRedoEnabled(true);
    Programme = false;
    A_Refaire_Depuis = -1;
    Remplacement = false;
    Longueur_Affichee = t.size();
    Revision_Affichee = Modele->revision();
    if (Suivre_Fin) {
        // After an append the caret is at the end already (it moves with text inserted where it
        // stands): setting it again would only redo the box's cursor work.
        QTextCursor c = textCursor();
        if (c.hasSelection() || !c.atEnd()) {
            c.movePosition(QTextCursor::End);
            setTextCursor(c);
        }
        QScrollBar* barre = verticalScrollBar();
        Page_Tournee = barre->maximum() - barre->value() > barre->pageStep();
        Dernier_Rafraichissement.start();
        if (Page_Tournee && viewport()->updatesEnabled()) {
            // More lines came than the box shows: everything it showed goes, and the box is painted
            // anew. Told nothing while it scrolls, it does not lay out every line it passes to find
            // how far the picture moves.
            viewport()->setUpdatesEnabled(false);
            barre->setValue(barre->maximum());
            viewport()->setUpdatesEnabled(true);
        } else
            barre->setValue(barre->maximum());
    }
}

bool ZoneTexte::sousLaVue(const QTextBlock& bloc) const {
    // Counted in lines, as the scroll bar counts them: a block not laid out yet counts one line,
    // never more than it will take, so a block found below the view is below it.
    const QScrollBar* barre = verticalScrollBar();
    return bloc.firstLineNumber() > barre->value() + barre->pageStep() + 1;
}

void ZoneTexte::rafraichir() {
    mettreAJour();
    repaint();
}

void ZoneTexte::assurerAJour() {
    if (A_Refaire_Depuis >= 0) mettreAJour();
}

void ZoneTexte::surModificationBoite() {
    if (Programme) return;
    // The user typed or pasted: the zone follows the box. The code zone is read-only.
    if (La_Presentation == Presentation::Codes) return;
    Pousse = true;
    Modele->definir(depuisAffichage(document()->toRawText()));
    Pousse = false;
    Revision_Affichee = Modele->revision();
    Longueur_Affichee = Modele->size();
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
    c.setPosition(versPositionAffichage(debut + longueur, longueur > 0), QTextCursor::KeepAnchor);
    setTextCursor(c);
}
