#include "terminal/MarquesEditeur.h"

#include "interface/ZoneTexte.h"

#include <QHelpEvent>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where line n (from 1) of a text begins: lines are taken at their LF, as the compiler takes
// them. -1 past the text.
qsizetype debutDeLigne(const QString& texte, int ligne) {
    qsizetype p = 0;
    for (int n = 1; n < ligne; ++n) {
        const qsizetype lf = texte.indexOf(u'\n', p);
        if (lf < 0) return -1;
        p = lf + 1;
    }
    return p;
}

QTextEdit::ExtraSelection pleineLargeur(const QTextCursor& c, const QColor& fond) {
    QTextEdit::ExtraSelection s;
    s.cursor = c;
    s.cursor.clearSelection();
    s.format.setBackground(fond);
    s.format.setProperty(QTextFormat::FullWidthSelection, true);
    return s;
}

} // namespace

MarquesEditeur::MarquesEditeur(ZoneTexte* editeur, QObject* parent) : QObject(parent), Editeur(editeur) {
    connect(Editeur->document(), &QTextDocument::contentsChange, this, &MarquesEditeur::texteChange);
    Vue = Editeur->viewport();
    Vue->installEventFilter(this);
}

QTextCursor MarquesEditeur::curseurLigne(int ligne) const {
    const qsizetype p = debutDeLigne(Editeur->texte(), ligne);
    if (p < 0 || p > Editeur->texte().size()) return {};
    QTextCursor c(Editeur->document());
    c.setPosition(
        std::min(Editeur->versPositionAffichage(int(p)), Editeur->document()->characterCount() - 1));
    c.movePosition(QTextCursor::StartOfBlock);
    return c;
}

int MarquesEditeur::ligneDe(const QTextCursor& c) const {
    const int p = Editeur->depuisPositionAffichage(c.block().position());
    return int(QStringView(Editeur->texte()).left(p).count(u'\n')) + 1;
}

int MarquesEditeur::ligneDuCurseur() const {
    return ligneDe(Editeur->textCursor());
}

void MarquesEditeur::marquerCompilation(const ProgrammeCompile& p) {
    // The box shows the zone's text before anything is placed in it.
    Editeur->rafraichir();
    Marques.clear();
    Source = p.source;
    Revision_Source = Editeur->revision();
    Compile = true;
    for (const int ligne : p.lignesARevoir()) {
        QTextCursor c = curseurLigne(ligne);
        if (c.isNull()) continue;
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QStringList textes;
        for (const ProgrammeCompile::Diagnostic& d : p.diagnostics)
            if (d.ligne == ligne) textes << ProgrammeCompile::texteDiagnostic(d);
        Marques.append({c, textes.join(u'\n')});
    }
    redessiner();
}

QList<int> MarquesEditeur::lignesMarquees() const {
    QList<int> l;
    for (const Marque& m : Marques)
        l.append(ligneDe(m.curseur));
    std::sort(l.begin(), l.end());
    return l;
}

QString MarquesEditeur::bulle(int ligne) const {
    for (const Marque& m : Marques)
        if (ligneDe(m.curseur) == ligne) return m.bulle;
    return {};
}

int MarquesEditeur::allerAuMarquage(bool suivant) {
    const QList<int> lignes = lignesMarquees();
    if (lignes.isEmpty()) return 0;
    const int ici = ligneDuCurseur();
    int cible = 0;
    if (suivant) {
        const auto i = std::upper_bound(lignes.cbegin(), lignes.cend(), ici);
        cible = i == lignes.cend() ? lignes.first() : *i;
    } else {
        const auto i = std::lower_bound(lignes.cbegin(), lignes.cend(), ici);
        cible = i == lignes.cbegin() ? lignes.last() : *(i - 1);
    }
    const QTextCursor c = curseurLigne(cible);
    if (c.isNull()) return 0;
    Editeur->setTextCursor(c);
    Editeur->ensureCursorVisible();
    return cible;
}

// A line edited, by the user or the program, is no longer what the compile saw: its mark goes.
// The marks of the lines around it move with their text.
void MarquesEditeur::texteChange(int position, int retires, int ajoutes) {
    Q_UNUSED(retires);
    const int fin = position + ajoutes;
    const auto avant = Marques.size();
    Marques.removeIf([&](const Marque& m) {
        if (m.curseur.isNull() || !m.curseur.hasSelection()) return true;
        const QTextBlock premier = m.curseur.document()->findBlock(m.curseur.selectionStart());
        const int debut = premier.position();
        const int finLigne = std::max(m.curseur.selectionEnd(), debut);
        return position <= finLigne && fin >= debut;
    });
    // A changed text moves the breakpoints and the statement out of the box until it is compiled
    // again; redrawn once the box has settled.
    if (Marques.size() != avant || Compile)
        QMetaObject::invokeMethod(this, &MarquesEditeur::redessiner, Qt::QueuedConnection);
}

bool MarquesEditeur::texteCompile() const {
    if (!Compile) return false;
    if (Editeur->revision() == Revision_Source) return true;
    if (Editeur->texte() != Source) return false;
    Revision_Source = Editeur->revision();
    return true;
}

void MarquesEditeur::montrerPointsArret(const QList<int>& lignes) {
    if (lignes == PointsArret) return;
    PointsArret = lignes;
    redessiner();
}

void MarquesEditeur::montrerExecution(int ligne, bool tenu) {
    if (ligne == Execution && tenu == Tenue) return;
    const bool amener = tenu && (ligne != Execution || !Tenue);
    Execution = ligne;
    Tenue = tenu;
    redessiner();
    // Held, the robot's line is brought into sight; while it runs the box does not scroll under
    // the user's eyes.
    if (amener && ligne > 0 && texteCompile()) {
        const QTextCursor c = curseurLigne(ligne);
        if (!c.isNull()) {
            Editeur->setTextCursor(c);
            Editeur->ensureCursorVisible();
        }
    }
}

void MarquesEditeur::redessiner() {
    QList<QTextEdit::ExtraSelection> l;
    if (texteCompile()) {
        for (const int ligne : PointsArret) {
            const QTextCursor c = curseurLigne(ligne);
            if (!c.isNull()) l.append(pleineLargeur(c, Fond_Point_Arret));
        }
        if (Execution > 0) {
            const QTextCursor c = curseurLigne(Execution);
            if (!c.isNull()) l.append(pleineLargeur(c, Tenue ? Fond_Execution_Tenue : Fond_Execution));
        }
    }
    for (const Marque& m : Marques) {
        QTextEdit::ExtraSelection s;
        s.cursor = m.curseur;
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(Soulignement);
        // Where the statement or a breakpoint colours the line, the mark keeps to its underline.
        const int ligne = ligneDe(m.curseur);
        if (!(texteCompile() && (ligne == Execution || PointsArret.contains(ligne))))
            s.format.setBackground(Fond_Marque);
        l.append(s);
    }
    Editeur->setExtraSelections(l);
}

bool MarquesEditeur::eventFilter(QObject* o, QEvent* e) {
    // Only the viewport's pointer is compared: the filter also sees the viewport's last events
    // while the editor is being destroyed, when the editor is no scroll area any more.
    if (o == Vue && e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const QTextCursor c = Editeur->cursorForPosition(h->pos());
        const QString texte = Marques.isEmpty() ? QString() : bulle(ligneDe(c));
        if (texte.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), texte, Editeur->viewport());
        return true;
    }
    return QObject::eventFilter(o, e);
}
