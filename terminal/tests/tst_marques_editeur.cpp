// The editor box's marks over its text: where a compile puts them, what their tooltip says, how
// an edit takes them away and moves the others, F8's round, and the breakpoints and the statement
// under way shown only over the text compiled. The text itself is never touched.
#include "compiler/Compilateur.h"
#include "interface/ZoneTexte.h"
#include "terminal/MarquesEditeur.h"

#include <QHelpEvent>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

namespace {

QString programme(const QStringList& lignes) {
    return lignes.join(u"\r\n"_s) + u"\r\n"_s;
}

struct Selection {
    int ligne; // block number + 1
    bool souligne;
    QColor fond;
};

QList<Selection> selections(const ZoneTexte& z) {
    QList<Selection> l;
    for (const QTextEdit::ExtraSelection& s : z.extraSelections())
        l.append({s.cursor.block().blockNumber() + 1,
                  s.format.underlineStyle() == QTextCharFormat::WaveUnderline,
                  s.format.background().color()});
    return l;
}

QList<int> lignesSoulignees(const ZoneTexte& z) {
    QList<int> l;
    for (const Selection& s : selections(z))
        if (s.souligne) l.append(s.ligne);
    return l;
}

QList<int> lignesDeFond(const ZoneTexte& z, const QColor& c) {
    QList<int> l;
    for (const Selection& s : selections(z))
        if (!s.souligne && s.fond == c) l.append(s.ligne);
    return l;
}

// Types at the start of a line of the box, as the user would.
void taperEnLigne(ZoneTexte& z, int ligne, const QString& texte) {
    QTextCursor c(z.document()->findBlockByNumber(ligne - 1));
    z.setTextCursor(c);
    z.setFocus();
    QTest::keyClicks(&z, texte);
}

} // namespace

class TstMarquesEditeur : public QObject {
    Q_OBJECT

    const QStringList Lignes{u"DEBUT:"_s, u"mr 1"_s, u"MR 1"_s, u"GOTO NULLE_PART"_s, u"MR 300"_s, u"END"_s};

private slots:
    // Each line a diagnostic names gets one mark over its text, the diagnostics of --compile as its
    // tooltip; the text stays as it was.
    void placement() {
        ZoneTexte z;
        z.resize(300, 200);
        z.show();
        z.definirTexte(programme(Lignes) + u"A:\r\nA:\r\n"_s, true);
        const QString avant = z.texte();
        MarquesEditeur m(&z);
        const ProgrammeCompile p = Compilateur().Compiler(z.texte(), u"0100"_s);
        m.marquerCompilation(p);
        QCOMPARE(m.lignesMarquees(), (QList<int>{2, 4, 5, 8}));
        QCOMPARE(lignesSoulignees(z), (QList<int>{2, 4, 5, 8}));
        QCOMPARE(z.texte(), avant);
        QCOMPARE(z.toPlainText(), ZoneTexte::versAffichage(avant));
        QVERIFY(m.bulle(2).startsWith(u"ligne 2 : ligne non reconnue : « mr 1 »"_s));
        QVERIFY(m.bulle(4).startsWith(u"ligne 4 : étiquette inconnue : « NULLE_PART »"_s));
        QVERIFY(m.bulle(5).startsWith(u"ligne 5 : nombre « 300 » hors de -128 à 255"_s));
        QVERIFY(m.bulle(8).startsWith(u"ligne 8 : étiquette « A » déjà définie ligne 7"_s));
        QVERIFY(m.bulle(3).isEmpty());

        // The tooltip comes where the pointer stands over a marked line, and not elsewhere.
        for (int ligne : {4, 3}) {
            const QRect r = z.cursorRect(QTextCursor(z.document()->findBlockByNumber(ligne - 1)));
            QHelpEvent e(QEvent::ToolTip, r.center(), z.viewport()->mapToGlobal(r.center()));
            QCoreApplication::sendEvent(z.viewport(), &e);
            if (ligne == 4)
                QTRY_COMPARE(QToolTip::text(), m.bulle(4));
            else
                QTRY_VERIFY(!QToolTip::isVisible());
        }

        // A compile without problems takes every mark away.
        m.marquerCompilation(Compilateur().Compiler(programme({u"MR 1"_s}), u"0100"_s));
        QVERIFY(m.lignesMarquees().isEmpty());
        QVERIFY(z.extraSelections().isEmpty());
    }

    // Editing a line takes its mark away, typing or the program; lines added above a mark move it
    // down with its text; the next compile sets them again.
    void retraitEtDeplacement() {
        ZoneTexte z;
        z.show();
        z.definirTexte(programme(Lignes), true);
        MarquesEditeur m(&z);
        m.marquerCompilation(Compilateur().Compiler(z.texte(), u"0100"_s));
        QCOMPARE(m.lignesMarquees(), (QList<int>{2, 4, 5}));

        taperEnLigne(z, 2, u"X"_s);
        QCOMPARE(m.lignesMarquees(), (QList<int>{4, 5}));
        // A new line typed at the end of line 3 pushes the marks below it down, untouched.
        QTextCursor c(z.document()->findBlockByNumber(2));
        c.movePosition(QTextCursor::EndOfBlock);
        z.setTextCursor(c);
        QTest::keyClick(&z, Qt::Key_Return);
        QCOMPARE(m.lignesMarquees(), (QList<int>{5, 6}));
        QTRY_COMPARE(lignesSoulignees(z), (QList<int>{5, 6}));
        QVERIFY(m.bulle(5).startsWith(u"ligne 4 : "_s)); // the message of the compile that made it

        // The program replaces the text: a line it changes loses its mark, one it keeps keeps it.
        QString t = z.texte();
        t.replace(u"MR 300"_s, u"MR 30"_s);
        z.definirTexte(t, true);
        QCOMPARE(m.lignesMarquees(), (QList<int>{5}));

        m.marquerCompilation(Compilateur().Compiler(z.texte(), u"0100"_s));
        QCOMPARE(m.lignesMarquees(), (QList<int>{2, 5}));
    }

    // F8 goes to the next marked line after the caret's, round to the first; Maj+F8 back.
    void allerAuMarquage() {
        ZoneTexte z;
        z.show();
        z.definirTexte(programme(Lignes), true);
        MarquesEditeur m(&z);
        QCOMPARE(m.allerAuMarquage(true), 0);
        m.marquerCompilation(Compilateur().Compiler(z.texte(), u"0100"_s));
        z.setTextCursor(QTextCursor(z.document()));
        QCOMPARE(m.allerAuMarquage(true), 2);
        QCOMPARE(m.ligneDuCurseur(), 2);
        QCOMPARE(m.allerAuMarquage(true), 4);
        QCOMPARE(m.allerAuMarquage(true), 5);
        QCOMPARE(m.allerAuMarquage(true), 2);
        QCOMPARE(m.allerAuMarquage(false), 5);
        QCOMPARE(m.allerAuMarquage(false), 4);
        QCOMPARE(z.textCursor().block().blockNumber(), 3);
    }

    // Breakpoints and the statement under way are lines of the text compiled: shown over it, and
    // out of the box while the text differs; the marks stay above them.
    void pointsArretEtExecution() {
        ZoneTexte z;
        z.show();
        z.definirTexte(programme(Lignes), true);
        MarquesEditeur m(&z);
        m.montrerPointsArret({3});
        QVERIFY(lignesDeFond(z, MarquesEditeur::Fond_Point_Arret).isEmpty()); // nothing compiled yet
        m.marquerCompilation(Compilateur().Compiler(z.texte(), u"0100"_s));
        QCOMPARE(lignesDeFond(z, MarquesEditeur::Fond_Point_Arret), QList<int>{3});
        m.montrerExecution(5, false);
        QCOMPARE(lignesDeFond(z, MarquesEditeur::Fond_Execution), QList<int>{5});
        QCOMPARE(lignesSoulignees(z), (QList<int>{2, 4, 5}));
        m.montrerExecution(3, true);
        QCOMPARE(lignesDeFond(z, MarquesEditeur::Fond_Execution_Tenue), QList<int>{3});
        QCOMPARE(z.textCursor().block().blockNumber(), 2); // held: the line is brought to the caret

        taperEnLigne(z, 1, u"'"_s);
        QTRY_VERIFY(lignesDeFond(z, MarquesEditeur::Fond_Execution_Tenue).isEmpty());
        QVERIFY(lignesDeFond(z, MarquesEditeur::Fond_Point_Arret).isEmpty());
        QVERIFY(!m.texteCompile());
        // The text as compiled again: they come back.
        QTest::keyClick(&z, Qt::Key_Backspace);
        QTRY_COMPARE(lignesDeFond(z, MarquesEditeur::Fond_Point_Arret), QList<int>{3});
        QVERIFY(m.texteCompile());
        m.montrerExecution(0, false);
        QVERIFY(lignesDeFond(z, MarquesEditeur::Fond_Execution_Tenue).isEmpty());
    }
};

QTEST_MAIN(TstMarquesEditeur)
#include "tst_marques_editeur.moc"
