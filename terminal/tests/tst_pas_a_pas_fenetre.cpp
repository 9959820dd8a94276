// The program followed at its source through a real pseudo-terminal, from the main window's keys:
// F9 sets a breakpoint on the editor's line, F5 runs "D" after "D" to it, F10 steps a statement;
// the editor shows the line the robot stands before. A robot that does not step says so.
#include "app/tests/Banc.h"
#include "compiler/chargeur/SuiviSource.h"
#include "terminal/MarquesEditeur.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>
#include <QTextBlock>

namespace {

int ligneSurlignee(const ZoneTexte* z, const QColor& fond) {
    for (const QTextEdit::ExtraSelection& e : z->extraSelections())
        if (e.format.background().color() == fond && e.format.underlineStyle() == QTextCharFormat::NoUnderline)
            return e.cursor.block().blockNumber() + 1;
    return 0;
}

void allerEnLigne(ZoneTexte* z, int ligne) {
    z->setTextCursor(QTextCursor(z->document()->findBlockByNumber(ligne - 1)));
}

} // namespace

class TstPasAPasFenetre : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void parLaLigne() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command7->click();
        f->Text3->definirTexte(QStringLiteral("DEBUT:\r\nMR 1\r\nV1 300\r\nMF 0\r\nGOTO DEBUT\r\n"), true);
        f->Command11->click();
        // The program as "Load" leaves it.
        b.robot.ecrireEeprom(0x100, f->programme()->octets);
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));

        allerEnLigne(f->Text3, 4);
        QTest::keyClick(f, Qt::Key_F9);
        QCOMPARE(f->suivi->pointsArret(), QList<int>{4});
        QCOMPARE(ligneSurlignee(f->Text3, MarquesEditeur::Fond_Point_Arret), 4);

        QTest::keyClick(f, Qt::Key_F5);
        QTRY_COMPARE(ligneSurlignee(f->Text3, MarquesEditeur::Fond_Execution_Tenue), 4);
        QVERIFY(!f->suivi->parLigneEnCours());
        QCOMPARE(b.robot.lignesRecues().count("D"), 3);
        QVERIFY2(f->Etat->text().startsWith(QStringLiteral("Point d'arrêt : le robot est arrêté avant la ligne 4")),
                 qPrintable(f->Etat->text()));

        QTest::keyClick(f, Qt::Key_F10); // MF 0
        QTRY_COMPARE(ligneSurlignee(f->Text3, MarquesEditeur::Fond_Execution_Tenue), 5);
        QTest::keyClick(f, Qt::Key_F10); // GOTO DEBUT, its two halves
        QTRY_COMPARE(ligneSurlignee(f->Text3, MarquesEditeur::Fond_Execution_Tenue), 2);
        QCOMPARE(b.robot.lignesRecues().count("D"), 6);
        QTest::keyClick(f, Qt::Key_F11); // MR 1 alone
        QTRY_COMPARE(ligneSurlignee(f->Text3, MarquesEditeur::Fond_Execution_Tenue), 3);
        QCOMPARE(b.robot.lignesRecues().count("D"), 7);
        QCOMPARE(f->Text3->texte(), QStringLiteral("DEBUT:\r\nMR 1\r\nV1 300\r\nMF 0\r\nGOTO DEBUT\r\n"));
    }

    void robotSansPasAPas() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        FautesRobot muet;
        muet.muet = true;
        b.robot.definirFautes(muet);
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f, Qt::Key_F10);
        QTRY_VERIFY2(f->Etat->text().startsWith(QStringLiteral("Le robot n'a pas répondu à « D »")),
                     qPrintable(f->Etat->text()));
        QCOMPARE(f->Text3->extraSelections().size(), 0);
        QCOMPARE(b.robot.lignesRecues(), QList<QByteArray>{"D"});
    }
};

QTEST_MAIN(TstPasAPasFenetre)
#include "tst_pas_a_pas_fenetre.moc"
